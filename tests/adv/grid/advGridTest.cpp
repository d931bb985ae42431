// The data grid through its model: types, alignments and renderers of the
// columns, the values and attributes the renderers are handed, edits and row
// states, rows inserted, appended and deleted under a filtered view, label
// rows and columns, hover and key handling, the scrollbars as rows are
// added, and one painted smoke.
#include <functional>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/settings.h>
#include <wx/image.h>

#include "advContext.h"
#include "advGrid.h"
#include "advGridRenderer.h"
#include "advGridTableBase.h"
#include "myLibraries.h"
#include "sqlChrono.h"
#include "sqlDate.h"
#include "sqlField.h"
#include "sqlRow.h"
#include "sqlTable.h"
#include "testGuiPump.h"
#include "testSupport.h"
#include "testX11.h"
#include "vpeCairo.h"
#include "vpeKeptText.h"
#include "widgetTestSupport.h"

namespace
{
// A table with one column of each grid type: text, long, double, chrono,
// date, a bool flag and an expand marker.
std::unique_ptr<sqlTable> MakeTable(int rows)
{
    auto table = std::make_unique<sqlTable>("t");
    table->AddColumnChar("Nom", 30);
    table->AddColumnLong("Dossard");
    table->AddColumnDouble("Points");
    table->AddColumnChrono("Temps");
    table->AddColumnDate("Naissance");
    table->AddColumnLong("Present");
    table->SetColumnTypeName(5, "advBool");
    table->AddColumnChar("Plus", 4);
    table->SetColumnTypeName(6, "advExpand");
    for (int r = 0; r < rows; ++r)
    {
        const int i = table->AddRow();
        table->SetCell(0, i, wxString::Format("Nom %d", r));
        table->SetCellInt(1, i, 100 + r);
        table->SetCellDouble(2, i, r + 0.5);
        table->SetCellInt(3, i, 61000 + r);
        table->SetCell(4, i, "2001-02-03", "%Y-%m-%d");
        table->SetCellInt(5, i, r % 2);
        table->SetCell(6, i, "");
    }
    return table;
}

// The grid with the library's merged cell attribute in reach, as the paint
// cycle hands it to the renderers.
class ProbeGrid : public advGrid
{
public:
    using advGrid::advGrid;
    using wxGrid::GetCellAttrPtr;
};

class GridTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        table = MakeTable(6);
        advContext context;
        context.SetParent(frame).SetSize(wxSize(580, 360)).SetSqlTable(table.get());
        grid = new ProbeGrid(context);
        grid->Synchronize();
    }

    // The context a cell's renderer draws, with the cell's attribute.
    advGridCellContext Rendered(int row, int col, bool selected = false)
    {
        wxGridCellAttrPtr attr = grid->GetCellAttrPtr(row, col);
        wxGridCellRendererPtr renderer = attr->GetRendererPtr(grid, row, col);
        advGridCellContext seen;
        auto keep = [&](wxGridEvent& event) {
            seen = *static_cast<advGridCellContext*>(event.GetClientObject());
            event.Skip();
        };
        grid->Bind(GRID_CELL_CONTEXT, keep);
        wxBitmap bitmap(200, 40);
        wxMemoryDC dc(bitmap);
        renderer->Draw(*grid, *attr, dc, wxRect(0, 0, 200, 40), row, col, selected);
        grid->Unbind(GRID_CELL_CONTEXT, keep);
        return seen;
    }

    std::unique_ptr<sqlTable> table;
    ProbeGrid* grid = nullptr;
};

wxColour PixelAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
} // namespace

TEST(GridModelTest, WithoutTableTheGridIsEmpty)
{
    advGridTableBase model;
    EXPECT_EQ(model.GetNumberRows(), 0);
    EXPECT_EQ(model.GetNumberCols(), 0);
    EXPECT_EQ(model.GetValue(0, 0), "");
    EXPECT_TRUE(model.IsEmptyCell(0, 0));
    EXPECT_FALSE(model.SetVisibleColumns("a"));
}

// A cell is empty exactly when it shows no text: null values of every type,
// an empty text and a zero time on one side; texts, numbers and dates on the
// other.
TEST(GridModelTest, ACellIsEmptyWhenItShowsNoText)
{
    auto table = MakeTable(2);
    const int ranking = table->AddColumnRanking("Clt");
    table->SetCellInt(ranking, 0, 3);
    table->SetCellInt(3, 1, 0);
    for (int c = 0; c < table->GetNbColumns(); ++c)
        if (c != 3)
            table->SetCellNull(c, 1);
    advGridTableBase model;
    model.SetTable(table.get(), wxString());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < model.GetNumberCols(); ++c)
            EXPECT_EQ(model.IsEmptyCell(r, c), model.GetValue(r, c).empty())
                << "row " << r << ", column " << c << ": \"" << model.GetValue(r, c) << "\"";
    EXPECT_FALSE(model.IsEmptyCell(0, 0));
    EXPECT_TRUE(model.IsEmptyCell(0, 6)); // the empty text
    EXPECT_TRUE(model.IsEmptyCell(1, 0)); // a null text
}

TEST(GridModelTest, DisplayWidthsBecomeGridWidths)
{
    EXPECT_EQ(advGridTableBase::GridWidthOf(10, 7), 84);
    EXPECT_EQ(advGridTableBase::GridWidthOf(-120, 7), 120);
    EXPECT_EQ(advGridTableBase::GridWidthOf(0, 7), 0);
}

TEST_F(GridTest, ColumnsGetTheirTypesAlignmentsAndRenderers)
{
    struct Case
    {
        const char* type;
        int horizontal;
        const std::type_info& renderer;
    };
    const Case cases[] = {
        {"advString", wxALIGN_LEFT, typeid(advGridCellStringRenderer)},
        {"advNumber", wxALIGN_RIGHT, typeid(advGridCellNumberRenderer)},
        {"advFloat", wxALIGN_RIGHT, typeid(advGridCellFloatRenderer)},
        {"advChrono", wxALIGN_RIGHT, typeid(advGridCellStringRenderer)},
        {"advDate", wxALIGN_CENTRE, typeid(advGridCellDateRenderer)},
        {"advBool", wxALIGN_RIGHT, typeid(advGridCellBoolRenderer)},
        {"advExpand", wxALIGN_LEFT, typeid(advGridCellExpandRenderer)},
    };
    ASSERT_EQ(grid->GetNumberCols(), 7);
    ASSERT_EQ(grid->GetNumberRows(), 6);
    for (int col = 0; col < 7; ++col)
    {
        SCOPED_TRACE(col);
        EXPECT_EQ(grid->wxGrid::GetTable()->GetTypeName(0, col), cases[col].type);
        int horizontal = 0, vertical = 0;
        grid->GetCellAlignment(0, col, &horizontal, &vertical);
        EXPECT_EQ(horizontal, cases[col].horizontal);
        EXPECT_EQ(vertical, wxALIGN_CENTRE_VERTICAL);
        wxGridCellRenderer* renderer = grid->GetCellRenderer(0, col);
        EXPECT_TRUE(typeid(*renderer) == cases[col].renderer);
        renderer->DecRef();
    }
    // An explicit alignment of the field wins; a read-only field makes a read-only column.
    table->SetColumnAlignment(1, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_BOTTOM);
    table->SetColumnReadOnly(0, 1);
    grid->Synchronize();
    int horizontal = 0, vertical = 0;
    grid->GetCellAlignment(0, 1, &horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_CENTRE);
    EXPECT_EQ(vertical, wxALIGN_BOTTOM);
    EXPECT_TRUE(grid->IsReadOnly(0, 0));
}

TEST_F(GridTest, RenderersAreHandedTheCellValuesAndStyles)
{
    EXPECT_EQ(Rendered(2, 0).text, "Nom 2");
    EXPECT_EQ(Rendered(2, 1).text, "102");
    EXPECT_EQ(Rendered(2, 1).alignHorz, wxALIGN_RIGHT);
    EXPECT_EQ(Rendered(2, 3).text, table->GetCell(3, 2));
    EXPECT_EQ(Rendered(2, 4).alignHorz, wxALIGN_CENTRE);
    EXPECT_EQ(Rendered(1, 5).checkState, 1);
    EXPECT_EQ(Rendered(2, 5).checkState, 0);
    // Even rows take the third theme, odd rows the second.
    const advGrid::LabelStyle& odd = grid->GetLabelStyle(1);
    const advGrid::LabelStyle& even = grid->GetLabelStyle(2);
    EXPECT_EQ(Rendered(1, 0).bkColorStart, odd.start);
    EXPECT_EQ(Rendered(2, 0).bkColorStart, even.start);
    // A selected cell of an unfocused grid: button shadow and the selection text colour.
    const advGridCellContext selected = Rendered(2, 0, true);
    EXPECT_EQ(selected.bkColorStart, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    EXPECT_EQ(selected.textColor, grid->GetLabelStyle(3).text);
    // A cell attribute with only a background keeps the row style; with a text colour too it wins.
    grid->SetCellBackgroundColour(2, 0, *wxRED);
    grid->ForceRefreshAll(); // drops the library's cached attribute
    EXPECT_EQ(Rendered(2, 0).bkColorStart, even.start);
    grid->SetCellTextColour(2, 0, *wxBLUE);
    grid->ForceRefreshAll();
    EXPECT_EQ(Rendered(2, 0).bkColorStart, *wxRED);
    EXPECT_EQ(Rendered(2, 0).textColor, *wxBLUE);
}

TEST_F(GridTest, AContextHandlerRecoloursOneCell)
{
    grid->Bind(GRID_CELL_CONTEXT, [](wxGridEvent& event) {
        if (event.GetRow() == 1 && event.GetCol() == 0)
        {
            auto* context = static_cast<advGridCellContext*>(event.GetClientObject());
            context->bkColorStart = wxColour(0, 0, 255);
            context->bkColorEnd = wxNullColour;
        }
    });
    auto paint = [&](int row) {
        wxGridCellAttrPtr attr = grid->GetCellAttrPtr(row, 0);
        wxGridCellRendererPtr renderer = attr->GetRendererPtr(grid, row, 0);
        wxBitmap bitmap(60, 20);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            renderer->Draw(*grid, *attr, dc, wxRect(0, 0, 60, 20), row, 0, false);
        }
        return PixelAt(bitmap, 58, 2);
    };
    EXPECT_EQ(paint(1), wxColour(0, 0, 255));
    EXPECT_NE(paint(3), wxColour(0, 0, 255));
}

TEST_F(GridTest, EditsWriteBackAndMarkTheRow)
{
    auto edit = [&](int row, int col, const wxString& text) {
        grid->SetCellValue(row, col, text);
        wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
        grid->GetEventHandler()->ProcessEvent(changed);
    };
    edit(1, 1, "777");
    EXPECT_EQ(table->GetCellInt(1, 1), 777);
    EXPECT_EQ(table->GetRowState(1), 3);
    grid->AppendRows(1);
    EXPECT_EQ(table->GetNbRows(), 7);
    EXPECT_EQ(table->GetRowState(6), 2);
    edit(6, 0, "Neuf");
    EXPECT_EQ(table->GetCell(0, 6), "Neuf");
    EXPECT_EQ(table->GetRowState(6), 2);
    // Typed values through the model.
    advGridTableBase* model = grid->GetTableBase();
    EXPECT_TRUE(model->CanGetValueAs(0, 1, wxGRID_VALUE_NUMBER));
    EXPECT_FALSE(model->CanGetValueAs(0, 1, wxGRID_VALUE_FLOAT));
    EXPECT_TRUE(model->CanGetValueAs(0, 2, wxGRID_VALUE_FLOAT));
    EXPECT_EQ(model->GetValueAsLong(1, 1), 777);
    EXPECT_DOUBLE_EQ(model->GetValueAsDouble(2, 2), 2.5);
    model->SetValueAsDouble(2, 2, 4.25);
    EXPECT_DOUBLE_EQ(table->GetCellDouble(2, 2), 4.25);
    model->SetValueAsLong(2, 1, 55);
    EXPECT_EQ(table->GetCellInt(1, 2), 55);
    // Out of range: neutral answers, reported.
    const long before = advTools::GetAssertCount();
    EXPECT_EQ(model->GetCellData(99, 0), nullptr);
    EXPECT_EQ(model->GetColName(99), "");
    EXPECT_EQ(model->GetValue(99, 0), "");
    EXPECT_GT(advTools::GetAssertCount(), before);
}

TEST_F(GridTest, ColumnWidthsFollowTheCellFont)
{
    // The character width is measured once per font: a new cell font gives
    // new widths, the former font the former ones.
    const auto charWidth = [&](const wxFont& font) {
        wxClientDC dc(grid);
        dc.SetFont(font);
        return dc.GetCharWidth();
    };
    const wxFont first = grid->GetDefaultCellFont();
    const int before = grid->GetColSize(0);
    EXPECT_EQ(before, advGridTableBase::GridWidthOf(30, charWidth(first)));
    wxFont bigger = first;
    bigger.SetPointSize(first.GetPointSize() * 3);
    grid->SetDefaultCellFont(bigger);
    grid->Synchronize();
    EXPECT_EQ(grid->GetColSize(0), advGridTableBase::GridWidthOf(30, charWidth(bigger)));
    EXPECT_GT(grid->GetColSize(0), before * 2);
    grid->SetDefaultCellFont(first);
    grid->Synchronize();
    EXPECT_EQ(grid->GetColSize(0), before);
}

TEST_F(GridTest, ColumnsAreRebuiltOnlyForAnotherList)
{
    // The same columns synchronised again stay the grid's own (a column the
    // user moved stays where it is); another list of as many columns
    // rebuilds them, each with its own width.
    const int nameWidth = grid->GetColSize(0);
    ASSERT_NE(grid->GetColSize(1), nameWidth);
    grid->SetColPos(0, 1);
    grid->Synchronize();
    EXPECT_EQ(grid->GetColPos(0), 1);
    EXPECT_EQ(grid->GetColSize(0), nameWidth);

    ASSERT_TRUE(grid->GetTableBase()->SetVisibleColumns("Dossard, Nom, Points, Temps, Naissance, Present, Plus"));
    grid->Synchronize();
    EXPECT_EQ(grid->GetColPos(0), 0);
    EXPECT_EQ(grid->GetColName(0), "Dossard");
    EXPECT_EQ(grid->GetColSize(1), nameWidth);
    EXPECT_EQ(grid->GetCellValue(2, 1), "Nom 2");
}

TEST_F(GridTest, RowsReachTheTableUnderAFilteredView)
{
    // A view holding the source's rows 1, 3 and 5.
    auto* view = new sqlTable(*table, false, false, false, false);
    for (int r : {1, 3, 5})
        view->GetMatrix()->Add(table->GetRow(r));
    advGridTableBase* model = grid->GetTableBase();
    model->SetViewTable(view);
    grid->SynchronizeRowsView(false);
    ASSERT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetCellValue(1, 0), "Nom 3");
    // Row labels count the rows shown, from 1.
    EXPECT_EQ(grid->GetRowLabelValue(0), "1");
    EXPECT_EQ(grid->GetRowLabelValue(2), "3");

    grid->AppendRows(1);
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(table->GetNbRows(), 7);
    EXPECT_EQ(view->GetRow(3), table->GetRow(6));
    EXPECT_EQ(table->GetRowState(6), 2);

    grid->InsertRows(0, 2);
    EXPECT_EQ(grid->GetNumberRows(), 6);
    EXPECT_EQ(table->GetNbRows(), 9);
    EXPECT_EQ(view->GetRow(0), table->GetRow(0));
    EXPECT_EQ(view->GetRowState(1), 2);

    // Deleting view rows 2 and 3 ("Nom 1", "Nom 3") removes them from the source.
    grid->DeleteRows(2, 2);
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(table->GetNbRows(), 7);
    EXPECT_EQ(table->GetIndexRow(0, "Nom 1"), -1);
    EXPECT_EQ(table->GetIndexRow(0, "Nom 3"), -1);
    EXPECT_EQ(grid->GetCellValue(2, 0), "Nom 5");

    // A view row the source no longer holds stays, and the grid hears only of real removals.
    sqlRow* stray = table->GetRow(table->GetIndexRow(0, "Nom 5"));
    table->GetMatrix()->GetRows().erase(table->GetMatrix()->GetRows().begin() + table->GetRowIndex(stray));
    grid->DeleteRows(2, 1);
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(model->GetNumberRows(), 4);
    EXPECT_FALSE(model->SwapRows(0, 2));
    view->GetMatrix()->RemoveAt(2);
    delete stray;
    grid->SynchronizeRowsView(false);

    // Back to the whole table.
    grid->SynchronizeRowsSrc(false);
    EXPECT_EQ(model->GetViewTable(), table.get());
    EXPECT_EQ(grid->GetNumberRows(), table->GetNbRows());
}

TEST_F(GridTest, LabelRowsStackAndSplit)
{
    EXPECT_EQ(grid->GetColLabelRowsCount(), 1);
    EXPECT_EQ(grid->GetColLabelRowType(0), advGrid::LABEL_NAME);
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    grid->SetColLabelRows(advGrid::LABEL_NAME, 24);
    grid->AddColLabelRow(advGrid::LABEL_FILTER, -1);
    EXPECT_EQ(grid->GetColLabelSize(), 48);
    EXPECT_EQ(grid->GetColLabelRowSize(1), 24);
    int n = -1;
    EXPECT_EQ(grid->GetColLabelRowAt(30, n), advGrid::LABEL_FILTER);
    EXPECT_EQ(n, 1);
    grid->AddColLabelRow(advGrid::LABEL_KEY, 10);
    grid->SplitColLabelSize(50);
    EXPECT_EQ(grid->GetColLabelRowSize(0), 16);
    EXPECT_EQ(grid->GetColLabelRowSize(1), 16);
    EXPECT_EQ(grid->GetColLabelRowSize(2), 18);
    EXPECT_EQ(grid->GetColLabelSize(), 50);
    EXPECT_EQ(grid->GetColLabelRowRect(2, 0).y, 32);
    EXPECT_EQ(grid->GetCornerLabelRowRect(1), wxRect(0, 16, 0, 16));
    grid->SplitColLabelSize(0);
    EXPECT_EQ(grid->GetColLabelRowsCount(), 0);
    EXPECT_EQ(grid->GetColLabelSize(), 0);

    grid->AddRowLabelColumn(advGrid::LABEL_KEY, 20);
    grid->AddRowLabelColumn(advGrid::LABEL_NAME, 30);
    EXPECT_EQ(grid->GetRowLabelSize(), 50);
    EXPECT_EQ(grid->GetRowLabelColumnTypeAt(25), advGrid::LABEL_NAME);
    EXPECT_EQ(grid->GetRowLabelColumnAt(5), 0);
    EXPECT_EQ(grid->GetRowLabelColumnOffset(1), 20);
}

TEST_F(GridTest, CustomLabelSpanZeroedLeavesTheCellUnpainted)
{
    grid->SetColLabelRows(advGrid::LABEL_NAME, 20);
    grid->AddColLabelRow(advGrid::LABEL_CUSTOM, 20);
    std::vector<int> spans;
    grid->Bind(GRID_COL_LABEL_CONTEXT, [](wxGridEvent& event) {
        auto* context = static_cast<advGridCellContext*>(event.GetClientObject());
        context->bkColorStart = *wxRED;
        context->bkColorEnd = wxNullColour;
    });
    grid->Bind(GRID_COL_LABEL_SPAN, [&](wxGridEvent& event) {
        spans.push_back(event.GetCol());
        if (event.GetCol() == 1)
            static_cast<advGridCellContext*>(event.GetClientObject())->spanRect = wxRect();
    });
    wxBitmap bitmap(40, 20);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        grid->DrawColLabelCell(dc, 1, 0, wxRect(0, 0, 20, 20));
        grid->DrawColLabelCell(dc, 1, 1, wxRect(20, 0, 20, 20));
    }
    EXPECT_EQ(spans, (std::vector<int>{0, 1}));
    EXPECT_EQ(PixelAt(bitmap, 10, 10), *wxRED);
    EXPECT_EQ(PixelAt(bitmap, 30, 10), *wxWHITE);
}

TEST_F(GridTest, RowStateColumnShowsTheRowState)
{
    grid->AddRowLabelColumn(advGrid::LABEL_KEY, 30);
    table->SetRowState(0, 2);
    wxColour from, to;
    int bitmapIndex = -1;
    advGrid::RowStateLook(2, from, to, bitmapIndex);
    EXPECT_EQ(from, wxColour(255, 0, 0));
    EXPECT_EQ(bitmapIndex, advGrid::BMP_ADD);
    EXPECT_EQ(grid->GetViewRowState(0), 2);
    EXPECT_EQ(grid->GetViewRowState(99), 6);
    wxBitmap bitmap(30, 24);
    {
        wxMemoryDC dc(bitmap);
        grid->DrawRowLabelCell(dc, 0, 0, wxRect(0, 0, 30, 24));
    }
    const wxColour left = PixelAt(bitmap, 1, 2);
    EXPECT_GT(left.Red(), 200);
    EXPECT_LT(left.Green(), 30);
}

TEST_F(GridTest, DrawingRoutineCutsAndSplitsText)
{
    EXPECT_EQ(advGridCellStringRenderer::FirstLine("A\n B "), "A ...");
    table->SetCell(0, 0, "A\nB");
    EXPECT_EQ(Rendered(0, 0).text, "A\nB"); // the handler sees the whole text
    advGridCellContext box;
    box.alignHorz = wxALIGN_CENTRE_HORIZONTAL;
    box.alignVert = wxALIGN_CENTRE_VERTICAL;
    EXPECT_EQ(advGridCellBoolRenderer::CheckBoxRect(wxRect(0, 0, 42, 22), box, wxSize(16, 16)),
              wxRect(13, 3, 16, 16));
    box.alignHorz = wxALIGN_RIGHT;
    box.alignVert = wxALIGN_TOP;
    EXPECT_EQ(advGridCellBoolRenderer::CheckBoxRect(wxRect(0, 0, 42, 22), box, wxSize(16, 16)),
              wxRect(24, 1, 16, 16));
    // A background colour with alpha 0 paints nothing.
    advGridCellContext clear;
    clear.bkColorStart = wxColour(255, 0, 0, 0);
    wxBitmap bitmap(10, 10);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawCellFromContext(dc, wxRect(0, 0, 10, 10), clear);
    }
    EXPECT_EQ(PixelAt(bitmap, 5, 5), *wxWHITE);
}

// Texts drawn from their kept layouts are the pixels the drawing context
// draws, in the grid's fonts (bold, underlined too), measured as it
// measures them; the second drawing comes from the kept layout. A kept text
// takes the font and colour it is given, whatever the context holds.
TEST_F(GridTest, KeptTextsDrawAsTheDrawingContextDraws)
{
    vpeKeptText::Forget();
    const wxFont cell = grid->GetDefaultCellFont();
    wxFont underlined = cell;
    underlined.SetUnderlined(true);
    const wxFont other = cell.Scaled(1.7f).Italic();
    const auto shot = [&](const wxFont& font, const wxString& text, bool kept) {
        wxBitmap bitmap(160, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(wxColour(0, 0, 160));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        if (kept)
        {
            const wxSize measured = dc.GetTextExtent(text);
            EXPECT_EQ(vpeKeptText::Extent(dc, text), measured) << text;
            dc.SetFont(other);
            dc.SetTextForeground(*wxRED);
            EXPECT_EQ(vpeKeptText::Extent(dc, font, text), measured) << text;
            vpeKeptText::Draw(dc, font, wxColour(0, 0, 160), text, 3, 2);
        }
        else
            dc.DrawText(text, 3, 2);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    for (const wxFont& font : {cell, cell.Bold(), underlined, grid->GetLabelFont()})
        for (const wxString& text : {wxString("23h59:59.80"), wxString::FromUTF8("Élodie Çà"), wxString("COUREUR07")})
        {
            const wxImage drawn = shot(font, text, false);
            for (int pass = 0; pass < 2; ++pass)
            {
                const wxImage kept = shot(font, text, true);
                ASSERT_EQ(kept.GetSize(), drawn.GetSize());
                EXPECT_EQ(0, memcmp(kept.GetData(), drawn.GetData(), 160 * 24 * 3)) << text << " pass " << pass;
            }
        }
    // Three texts of three fonts at least (fonts that draw alike share them).
    EXPECT_GE(vpeKeptText::KeptCount(), 9u);
#ifdef __WXGTK3__
    EXPECT_EQ(vpeKeptText::LayoutCount(), vpeKeptText::KeptCount());
#endif
    vpeKeptText::Forget();
    EXPECT_EQ(vpeKeptText::KeptCount(), 0u);
}

TEST_F(GridTest, CellBackgroundsFillAsTheDrawingContextFills)
{
    struct Case
    {
        wxColour start, end;
        int direction;
        wxRect rect;
        bool border;
    };
    const wxColour blue(30, 60, 200), amber(250, 190, 20), veil(200, 0, 0, 96), clear(0, 120, 0, 0);
    const Case cases[] = {
        {blue, wxNullColour, wxRIGHT, {3, 2, 50, 17}, false}, {blue, blue, wxRIGHT, {3, 2, 51, 18}, true},
        {veil, wxNullColour, wxRIGHT, {0, 0, 64, 20}, false}, {blue, amber, wxEAST, {4, 1, 55, 19}, false},
        {blue, amber, wxWEST, {4, 1, 55, 19}, true},          {amber, blue, wxNORTH, {2, 3, 40, 21}, false},
        {amber, blue, wxSOUTH, {2, 3, 41, 20}, true},         {veil, blue, wxSOUTH, {1, 1, 30, 15}, false},
        {blue, amber, wxEAST, {5, 5, 0, 10}, false},          {clear, amber, wxEAST, {5, 5, 20, 10}, false},
    };
    const auto shot = [&](const Case& c, bool ours, wxRect* box) {
        wxBitmap bitmap(72, 28);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.ResetBoundingBox();
        const wxPen line(wxColour(90, 90, 90));
        if (ours)
        {
#ifdef __WXGTK3__
            EXPECT_NE(vpeCairo::ContextOf(dc), nullptr);
#endif
            advGridCellContext context;
            context.bkColorStart = c.start;
            context.bkColorEnd = c.end;
            context.bkDirection = c.direction;
            if (c.border)
                context.pen = line;
            DrawCellBackground(dc, c.rect, context, c.border);
        }
        else
        {
            if (c.start.Alpha() != 0)
            {
                if (!c.end.IsOk() || c.end == c.start)
                {
                    dc.SetBrush(wxBrush(c.start));
                    dc.SetPen(*wxTRANSPARENT_PEN);
                    dc.DrawRectangle(c.rect);
                }
                else
                    dc.GradientFillLinear(c.rect, c.start, c.end, static_cast<wxDirection>(c.direction));
            }
            if (c.border)
            {
                dc.SetPen(line);
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(c.rect);
            }
        }
        *box = wxRect(wxPoint(dc.MinX(), dc.MinY()), wxPoint(dc.MaxX(), dc.MaxY()));
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(
            wxString::Format("%d,%d %dx%d direction %d", c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.direction));
        wxRect drawnBox, keptBox;
        const wxImage drawn = shot(c, false, &drawnBox);
        const wxImage filled = shot(c, true, &keptBox);
        ASSERT_EQ(filled.GetSize(), drawn.GetSize());
        EXPECT_EQ(0, memcmp(filled.GetData(), drawn.GetData(), 72 * 28 * 3));
        EXPECT_EQ(keptBox, drawnBox);
    }
}

TEST_F(GridTest, HoverSendsLeaveThenEnter)
{
    frame->Show();
    std::vector<wxString> seen;
    grid->Bind(GRID_CELL_ENTER, [&](wxGridEvent& e) { seen.push_back(wxString::Format("enter %d %d", e.GetRow(), e.GetCol())); e.Skip(); });
    grid->Bind(GRID_CELL_LEAVE, [&](wxGridEvent& e) { seen.push_back(wxString::Format("leave %d %d", e.GetRow(), e.GetCol())); e.Skip(); });
    auto move = [&](int row, int col) {
        const wxRect cell = grid->CellToRect(row, col);
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(grid->CalcScrolledPosition(cell.GetPosition() + wxPoint(3, 3)));
        motion.SetEventObject(grid->GetGridWindow());
        grid->GetGridWindow()->GetEventHandler()->ProcessEvent(motion);
    };
    move(0, 0);
    move(0, 1);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    grid->GetGridWindow()->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(seen, (std::vector<wxString>{"enter 0 0", "leave 0 0", "enter 0 1", "leave 0 1"}));
    EXPECT_EQ(grid->GetHoveredCell(), wxPoint(-1, -1));
}

TEST_F(GridTest, CtrlLeftAndRightMoveTheCursor)
{
    grid->SetGridCursor(1, 2);
    auto press = [&](int key, bool ctrl) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_controlDown = ctrl;
        event.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(event);
    };
    press(WXK_LEFT, true);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    press(WXK_RIGHT, true);
    press(WXK_RIGHT, true);
    EXPECT_EQ(grid->GetGridCursorCol(), 3);
    press(WXK_DOWN, false);
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
}

TEST_F(GridTest, TheGridKindIsBuiltFromARecord)
{
    myLibraries::Install({"adv_grid"});
    ASSERT_TRUE(advContext::HasKind("grid"));
    wxObject* object = advContext::NewByKind("grid");
    ASSERT_NE(wxDynamicCast(object, advGrid), nullptr);
    advContext context;
    context.SetParent(frame).SetSqlTable(table.get()).SetVisibleColumns("Dossard,Nom");
    ASSERT_TRUE(context.CreateWindow(object));
    auto* built = static_cast<advGrid*>(object);
    EXPECT_EQ(built->GetName(), "advGrid");
    EXPECT_EQ(built->GetNumberCols(), 2);
    EXPECT_EQ(built->GetColName(0), "Dossard");
    EXPECT_EQ(built->GetColIndex("Nom"), 1);
    EXPECT_EQ(built->GetCellValueByName(3, "Nom"), "Nom 3");
}

TEST_F(GridTest, PaintedGridShowsItsCells)
{
    grid->AddRowLabelColumn(advGrid::LABEL_KEY, 20);
    grid->AddColLabelRow(advGrid::LABEL_FILTER, -1);
    table->SetRowState(0, 2);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return grid->IsShownOnScreen(); }, 5));
    // The grid paints itself (labels, row states, cells through their
    // renderers) into a picture, kept beside the build for a look by eye.
    const wxSize size(grid->GetRowLabelSize() + grid->GetTotalColumnsWidth(0), grid->GetTotalRowsHeight(0));
    wxBitmap shot(size.x, size.y);
    {
        wxMemoryDC memory(shot);
        memory.SetBackground(*wxWHITE_BRUSH);
        memory.Clear();
        grid->Render(memory, wxPoint(0, 0), size, wxGridCellCoords(0, 0),
                     wxGridCellCoords(grid->GetNumberRows() - 1, grid->GetNumberCols() - 1), wxGRID_DRAW_DEFAULT);
    }
    if (wxDirExists("../build"))
        shot.SaveFile("../build/grid-smoke.png", wxBITMAP_TYPE_PNG);
    const wxImage image = shot.ConvertToImage();
    int distinct = 0;
    for (int y = 0; y < size.y; y += 3)
        for (int x = 0; x < size.x; x += 3)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != *wxWHITE)
                ++distinct;
    // The new row's state marker is red.
    const wxColour marker = PixelAt(shot, 3, grid->GetColLabelSize() + 3);
    EXPECT_GT(marker.Red(), 200);
    EXPECT_LT(marker.Green(), 40);
    EXPECT_GT(distinct, 50);
}

TEST_F(GridTest, PaintedCellsKeepTheirColoursOverTheWindowFilledAtOnce)
{
    // Row 2 red, the other rows in the colour of the round: the grid
    // window's paint fills its area in the colour most cells had at the
    // paint before, and the cells of another colour fill their own.
    const wxColour red(220, 20, 20);
    wxColour most(20, 40, 200);
    grid->Bind(GRID_CELL_CONTEXT, [&](wxGridEvent& event) {
        auto* context = static_cast<advGridCellContext*>(event.GetClientObject());
        context->bkColorStart = event.GetRow() == 2 ? red : most;
        context->bkColorEnd = wxNullColour;
        event.Skip();
    });
    int paints = 0;
    grid->GetGridWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) { ++paints, event.Skip(); });
    const auto pixel = [&](const wxPoint& at) {
        const wxPoint screen = grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(at));
        const wxImage image = ScreenPicture(wxRect(screen, wxSize(1, 1)));
        return image.IsOk() ? wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)) : wxColour();
    };
    // A point of a cell past its left-aligned text.
    const auto inCell = [&](int row) {
        const wxRect cell = grid->CellToRect(row, 0);
        return pixel(wxPoint(cell.GetRight() - 3, cell.y + cell.height / 2));
    };
    const int last = grid->GetNumberRows() - 1;
    const wxPoint below(grid->CellToRect(last, 0).x + 5, grid->CellToRect(last, 0).GetBottom() + 10);
    ASSERT_LT(below.y, grid->GetGridWindow()->GetClientSize().y);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }, 5));
    for (const wxColour& colour : {wxColour(20, 40, 200), wxColour(30, 160, 60)})
    {
        SCOPED_TRACE(colour.GetAsString().ToStdString());
        most = colour;
        // Twice: the first paint counts the colours, the second fills in the most common.
        for (int round = 0; round < 2; ++round)
        {
            const int before = paints;
            grid->GetGridWindow()->Refresh();
            ASSERT_TRUE(PumpUntil([&] { return paints > before; }, 5));
        }
        ASSERT_TRUE(PumpUntilStill([&] { return paints; }, 20));
        EXPECT_EQ(inCell(1), colour);
        EXPECT_EQ(inCell(2), red);
        EXPECT_EQ(inCell(last), colour);
        // Past the last row the grid's own space, not the fill.
        EXPECT_EQ(pixel(below), grid->GetDefaultCellBackgroundColour());
    }
}

TEST_F(GridTest, RowsShownAgainUnderTheSameColumnsLeaveTheColumnLabelsUnpainted)
{
    int cells = 0, labels = 0, corner = 0;
    grid->GetGridWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) { ++cells, event.Skip(); });
    grid->GetGridColLabelWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) { ++labels, event.Skip(); });
    grid->GetGridCornerLabelWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) { ++corner, event.Skip(); });
    // Until the display has been quiet for a while (its window manager
    // placing the frame sends exposes late too).
    const auto settle = [&] { return PumpUntilStill([&] { return cells + labels + corner; }, 30); };
    const auto addRow = [&] {
        table->SetCell(0, table->AddRow(), "Nouveau");
        frame->Update();
        return settle();
    };
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return cells > 0 && labels > 0; }, 5));
    // A row more, with the rows fitting in the window and then running past
    // it (each row more then lengthens the scrolled area): the cells are
    // painted again, the column labels and the corner are not; a whole
    // synchronisation, columns that changed in a batch of rows, or labels
    // already due to be painted when the rows changed, paint them too.
    enum Change
    {
        ROWS,
        ROWS_BATCH,
        WHOLE,
        COLUMN_IN_BATCH,
        LABELS_DUE
    };
    for (const bool overflow : {false, true})
    {
        if (overflow)
        {
            while (grid->GetTotalRowsHeight(0) <= grid->GetGridWindow()->GetClientSize().y * 2)
            {
                table->SetCell(0, table->AddRow(), "Plein");
                grid->SynchronizeRows();
            }
            // The scrollbar that came narrows the labels once laid out.
            ASSERT_TRUE(settle());
            grid->SynchronizeRows();
        }
        for (const Change change : {ROWS, ROWS_BATCH, WHOLE, COLUMN_IN_BATCH, LABELS_DUE})
        {
            SCOPED_TRACE(testing::Message() << "overflow " << overflow << ", change " << change);
            ASSERT_TRUE(addRow());
            cells = labels = corner = 0;
            switch (change)
            {
            case ROWS: grid->SynchronizeRows(); break;
            case WHOLE: grid->Synchronize(); break;
            case ROWS_BATCH:
            case COLUMN_IN_BATCH:
            case LABELS_DUE:
                grid->BeginRowsBatch();
                if (change == LABELS_DUE)
                    grid->GetGridColLabelWindow()->Refresh();
                grid->SynchronizeRowInserted(grid->GetNumberRows());
                if (change == COLUMN_IN_BATCH)
                    grid->SetColSize(0, grid->GetColSize(0) + 7);
                grid->EndRowsBatch();
                break;
            }
            EXPECT_EQ(grid->GetNumberRows(), table->GetNbRows());
            ASSERT_TRUE(PumpUntil([&] { return cells > 0; }, 5));
            ASSERT_TRUE(settle());
            EXPECT_EQ(labels > 0, change == WHOLE || change == COLUMN_IN_BATCH || change == LABELS_DUE);
            if (change != WHOLE && change != COLUMN_IN_BATCH)
            {
                EXPECT_EQ(corner, 0);
            }
        }
    }
    EXPECT_EQ(grid->GetCellValueByName(grid->GetNumberRows() - 1, "Nom"), "Nouveau");
}

TEST_F(GridTest, ScrollbarsHoldStillWhileRowsAreAdded)
{
    int resized = 0;
    grid->GetGridWindow()->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) { ++resized, event.Skip(); });
    const auto settle = [&] { return PumpUntilStill([&] { return resized; }, 30); };
    grid->SetRowLabelSize(32);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return grid->IsShownOnScreen(); }, 5));
    while (grid->GetTotalRowsHeight(0) <= grid->GetGridWindow()->GetClientSize().y * 2)
    {
        table->SetCell(0, table->AddRow(), "Plein");
        grid->SynchronizeRows();
    }
    ASSERT_TRUE(settle());
    // The cells' window with its vertical bar; the grid's width beside it.
    const int cells = grid->GetGridWindow()->GetClientSize().x;
    const int whole = grid->GetSize().x - grid->GetWindowBorderSize().x - grid->GetRowLabelSize();
    const int tall = grid->GetSize().y - grid->GetWindowBorderSize().y - grid->GetColLabelSize();
    ASSERT_GT(whole, cells);
    // Columns a little wider than the cells' window, wider than the grid
    // without its labels, or narrower than the cells' window: the
    // horizontal bar shows when the columns are wider than the cells'
    // window, and a row more resizes nothing.
    for (const int width : {cells + 3, whole + 3, cells - 3, whole - 3})
    {
        SCOPED_TRACE(testing::Message() << "columns " << width << " cells " << cells << " whole " << whole);
        grid->SetColSize(grid->GetNumberCols() - 1,
                         grid->GetColSize(grid->GetNumberCols() - 1) + width - grid->GetTotalColumnsWidth(0));
        grid->ForceRefresh();
        ASSERT_TRUE(settle());
        for (int k = 0; k < 3; ++k)
        {
            resized = 0;
            table->SetCell(0, table->AddRow(), "Nouveau");
            grid->BeginRowsBatch();
            grid->SynchronizeRowInserted(grid->GetNumberRows());
            grid->EndRowsBatch();
            ASSERT_TRUE(settle());
            EXPECT_EQ(resized, 0);
            const bool barShown = grid->GetGridWindow()->GetClientSize().y < tall;
            EXPECT_EQ(barShown, width > cells);
        }
    }
}

// One row in or out of the table shown by one notification: the rows
// after it follow, the grid's count is the table's; a change of more than
// one row, or a row out of range, is left to a rebuild.
TEST_F(GridTest, OneRowAddedOrRemovedIsShownAlone)
{
    const auto cells = [&] {
        std::vector<wxString> shown;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            shown.push_back(grid->GetCellValue(row, 0));
        return shown;
    };
    for (int row = 0; row < table->GetNbRows(); ++row)
        table->SetCell(0, row, wxString::Format("r%d", row));
    grid->SynchronizeRows();
    ASSERT_EQ(grid->GetNumberRows(), 6);

    table->RemoveRowAt(2);
    ASSERT_TRUE(grid->SynchronizeRowDeleted(2));
    EXPECT_EQ(cells(), (std::vector<wxString>{"r0", "r1", "r3", "r4", "r5"}));
    table->InsertRow(1, table->GetRecord());
    table->SetCell(0, 1, "new");
    ASSERT_TRUE(grid->SynchronizeRowInserted(1));
    EXPECT_EQ(cells(), (std::vector<wxString>{"r0", "new", "r1", "r3", "r4", "r5"}));

    // Refused, nothing done: two rows less, a row past the last, one row more
    // announced as one less.
    table->RemoveRowAt(0);
    table->RemoveRowAt(0);
    EXPECT_FALSE(grid->SynchronizeRowDeleted(0));
    EXPECT_EQ(grid->GetNumberRows(), 6);
    grid->SynchronizeRows();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    table->RemoveRowAt(3);
    EXPECT_FALSE(grid->SynchronizeRowDeleted(4));
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_TRUE(grid->SynchronizeRowDeleted(3));
    EXPECT_EQ(grid->GetNumberRows(), 3);
    table->AddRow();
    EXPECT_FALSE(grid->SynchronizeRowDeleted(0));
    EXPECT_EQ(grid->GetNumberRows(), 3);
}

TEST_F(GridTest, RowsShownAgainDropOnlyASelectionThatIsThere)
{
    int deselected = 0;
    grid->Bind(wxEVT_GRID_RANGE_SELECTED, [&](wxGridRangeSelectEvent& event) {
        deselected += event.Selecting() ? 0 : 1;
        event.Skip();
    });
    const std::function<void()> ways[] = {
        [&] { grid->SynchronizeRows(); },
        [&] {
        table->SetCell(0, table->AddRow(), "Nouveau");
        ASSERT_TRUE(grid->SynchronizeRowInserted(grid->GetNumberRows()));
        },
        [&] { grid->SynchronizeColumns(false); },
        [&] {
        table->RemoveRowAt(0);
        ASSERT_TRUE(grid->SynchronizeRowDeleted(0));
    },
                                };
    for (size_t way = 0; way < std::size(ways); ++way)
    {
        SCOPED_TRACE(testing::Message() << "way " << way);
        grid->SelectRow(1);
        ASSERT_TRUE(grid->IsSelection());
        deselected = 0;
        ways[way]();
        EXPECT_FALSE(grid->IsSelection());
        EXPECT_EQ(deselected, 1);
        // Nothing selected: nothing to tell.
        deselected = 0;
        ways[way]();
        EXPECT_EQ(deselected, 0);
    }
}

TEST_F(GridTest, HelpersByNameAndPopupPlacement)
{
    const long before = advTools::GetAssertCount();
    grid->SetCellValue(0, wxString("Inconnu"), "x");
    grid->SetColAttr("Inconnu", new wxGridCellAttr);
    EXPECT_EQ(advTools::GetAssertCount(), before + 2);
    grid->SetCellValue(0, wxString("Nom"), "Zed");
    EXPECT_EQ(table->GetCell(0, 0), "Zed");
    EXPECT_EQ(grid->CountRowsOfHeight(grid->GetDefaultRowSize()), 6);

    // Equal texts in a column become one spanning cell.
    for (int r : {1, 2, 3})
        table->SetCell(0, r, "Egal");
    grid->MergeEqualCells("Nom", wxALIGN_CENTRE, wxALIGN_CENTRE);
    int rows = 0, cols = 0;
    grid->GetCellSize(1, 0, &rows, &cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 1);

    // A control near the bottom of the screen gets its pop-up above it.
    const wxRect display(0, 0, 1280, 1024);
    const wxRect up = grid->GetPopupRect(wxRect(100, 950, 200, 24), display);
    EXPECT_EQ(up.GetBottom() + 1, 950);
    EXPECT_GT(up.height, 0);
    const wxRect down = grid->GetPopupRect(wxRect(100, 50, 200, 24), display);
    EXPECT_EQ(down.y, 74);
}

TEST_F(GridTest, LabelClicksGoByTheLabelRowType)
{
    RecordingPrompt prompt;
    table->SetPrimary("Dossard");
    grid->SetColLabelRows(advGrid::LABEL_NAME, 20);
    grid->AddColLabelRow(advGrid::LABEL_KEY, 20);
    grid->AddColLabelRow(advGrid::LABEL_FILTER, 20);
    auto click = [&](int col, int y) {
        wxGridEvent event(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, col, 5, y);
        grid->GetEventHandler()->ProcessEvent(event);
    };
    click(0, 5); // a column name: nothing
    EXPECT_TRUE(prompt.entries.empty());
    click(0, 25); // the key row
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text, "Dossard");
    EXPECT_EQ(prompt.entries[0].caption, wxString::FromUTF8("Clé(s) Primaire(s)"));

    // The corner above the filter row forgets the filters and shows the whole table.
    auto* view = new sqlTable(*table, false, false, false, false);
    view->GetMatrix()->Add(table->GetRow(0));
    grid->GetTableBase()->SetViewTable(view);
    grid->SetColumnFilter("Nom", "Nom 0");
    grid->SynchronizeRowsView(false);
    ASSERT_EQ(grid->GetNumberRows(), 1);
    click(-1, 45);
    EXPECT_EQ(grid->GetColumnFilter("Nom"), "");
    EXPECT_EQ(grid->GetNumberRows(), 6);
}

TEST_F(GridTest, FurtherRenderersOfTheFamily)
{
    // Knock-out connectors: in round 1, rows 0 and 1 join downward, 2 and 3 upward.
    EXPECT_FALSE(advGridCellDuelRenderer::JoinsUpward(0, 1));
    EXPECT_FALSE(advGridCellDuelRenderer::JoinsUpward(1, 1));
    EXPECT_TRUE(advGridCellDuelRenderer::JoinsUpward(2, 1));
    EXPECT_TRUE(advGridCellDuelRenderer::JoinsUpward(3, 1));
    EXPECT_TRUE(advGridCellDuelRenderer::JoinsUpward(1, 0));

    // Image indexes outside the list draw nothing.
    wxImageList images(16, 16);
    images.Add(grid->GetGridBitmap(advGrid::BMP_ADD));
    images.Add(grid->GetGridBitmap(advGrid::BMP_CANCEL));
    advGridCellImageRenderer* image = new advGridCellImageRenderer(&images);
    EXPECT_EQ(image->ImageIndex("1 place"), 1);
    EXPECT_EQ(image->ImageIndex(""), 0);
    EXPECT_EQ(image->ImageIndex("7"), -1);
    grid->SetCellRenderer(0, 1, image);
    table->SetCellInt(1, 0, 9);
    wxGridCellAttrPtr attr = grid->GetCellAttrPtr(0, 1);
    wxBitmap bitmap(40, 20);
    wxMemoryDC dc(bitmap);
    image->Draw(*grid, *attr, dc, wxRect(0, 0, 40, 20), 0, 1, false);
    EXPECT_GT(image->GetBestSize(*grid, *attr, dc, 0, 1).x, 0);
    table->SetCellInt(1, 0, 1);
    EXPECT_EQ(image->GetBestSize(*grid, *attr, dc, 0, 1), wxSize(16, 16));
}
