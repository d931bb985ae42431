/*
 * Keeps changed rows highlighted for a while and redraws only what needs it. SetRowHot passes a
 * row to m_hot; at paint time GetHotLabelContext derives the label's colours from the row's step
 * counter, and DrawRowLabelHot falls back to the ordinary label for a row that is not hot. The
 * synchronizing methods bring the grid into line with its table, then call m_hot.EndGone where
 * rows may have left, so that no fade outlives its row.
 */
#include "chronoGrid.h"

#include <wx/dc.h>

wxIMPLEMENT_DYNAMIC_CLASS(chronoGrid, advGrid);

namespace
{
// Red goes in the high byte and alpha is dropped: (255, 128, 0) becomes 0xFF8000.
uint32_t Packed(const wxColour& colour)
{
    return static_cast<uint32_t>(colour.Red()) << 16 | static_cast<uint32_t>(colour.Green()) << 8 | colour.Blue();
}

wxColour Unpacked(uint32_t rgb)
{
    return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                    static_cast<unsigned char>(rgb), wxALPHA_OPAQUE);
}
} // namespace

chronoGrid::chronoGrid() = default;

chronoGrid::chronoGrid(const advContext& context)
{
    CreateFromContext(context);
}

chronoGrid::~chronoGrid()
{
    // m_hot keeps a reference to this grid as its view, so the fades end while the grid still
    // exists.
    m_hot.EndAll();
}

bool chronoGrid::SetRowHot(sqlRow* row)
{
    return m_hot.Mark(row);
}

const wxFont& chronoGrid::BoldOf(const wxFont& font)
{
    // One font pair is kept. The returned reference is to the member, so a later call with another
    // font changes what it shows.
    if (!m_bold.IsOk() || !m_boldOf.IsSameAs(font))
    {
        m_boldOf = font;
        m_bold = font.Bold();
    }
    return m_bold;
}

void chronoGrid::RedrawHotLabel(int row)
{
    wxWindow* labels = GetGridRowLabelWindow();
    if (!labels || row < 0 || row >= GetNumberRows() || GetRowLabelColumnsCount() < 1)
        return;
    int y = 0;
    // GetRowTop counts from the top of all rows; the label window needs the position after
    // scrolling.
    CalcScrolledPosition(0, GetRowTop(row), nullptr, &y);
    const wxRect cell(GetRowLabelColumnOffset(0), y, GetRowLabelColumnSize(0), GetRowSize(row));
    if (cell.width > 0 && cell.height > 0)
        labels->RefreshRect(cell, false);
}

bool chronoGrid::GetHotLabelContext(int row, advGridCellContext& context)
{
    const sqlTable* table = GetTable();
    if (!table || row < 0 || row >= table->GetNbRows() || table->GetRowState(row) != chronoHotRows::kStateHot)
        return false;
    const LabelStyle& style = GetLabelStyle(0);
    const chronoHotRows::Colours colours =
        chronoHotRows::LabelColours(table->GetRow(row)->GetStepCounter(), m_hot.GetStepCount(),
                                    {Packed(style.start), Packed(style.end), Packed(style.text)});
    context.Reset();
    context.text = GetRowLabelValue(row);
    context.alignHorz = wxALIGN_RIGHT;
    context.alignVert = wxALIGN_CENTRE_VERTICAL;
    context.font = GetLabelFont();
    context.pen = GetDefaultGridLinePen();
    context.bkDirection = wxRIGHT;
    context.bkColorStart = Unpacked(colours.start);
    context.bkColorEnd = Unpacked(colours.end);
    context.textColor = Unpacked(colours.text);
    return true;
}

void chronoGrid::DrawRowLabelHot(wxDC& dc, int row, int labelColumn, const wxRect& rect)
{
    advGridCellContext context;
    if (GetHotLabelContext(row, context))
        DrawCellFromContext(dc, rect, context);
    else
        DrawRowLabelTextCell(dc, row, labelColumn, rect);
}

void chronoGrid::DrawRowCustomCell(wxDC& dc, int row, int labelColumn, const wxRect& rect)
{
    DrawRowLabelHot(dc, row, labelColumn, rect);
}

void chronoGrid::SynchronizeRowsView(bool autosize)
{
    // The rows are rebuilt first, because EndGone must judge the fades against the new rows.
    advGrid::SynchronizeRowsView(autosize);
    m_hot.EndGone();
}

void chronoGrid::SynchronizeAddedRows(int row)
{
    // The fallback calls the base version directly: rows were only added, so there are no fades to
    // end.
    if (!SynchronizeRowInserted(row))
        advGrid::SynchronizeRowsView(false);
}

void chronoGrid::SynchronizeAddedRow(int row)
{
    SynchronizeOneRowChanged(row, +1);
}

void chronoGrid::SynchronizeRemovedRow(int row)
{
    if (SynchronizeOneRowChanged(row, -1))
        m_hot.EndGone();
}

bool chronoGrid::SynchronizeOneRowChanged(int row, int change)
{
    // The whole synchronization goes through SynchronizeRowsView or its like, so false tells the
    // caller that no single row was handled here.
    if (!CanSynchronizeOneRow(row, change))
    {
        SynchronizeRows();
        return false;
    }
    // In a batch of row changes, as a whole synchronization is: the column
    // labels and the corner are not painted again for a row.
    BeginRowsBatch();
    if (change > 0)
        SynchronizeRowInserted(row);
    else
        SynchronizeRowDeleted(row);
    EndRowsBatch();
    return true;
}
