// The grid base of every timing pane's grid (passages, start order, in race,
// finish order, rankings): a data grid whose rows a pane marks hot after it
// added or changed them. A hot row's label cell, in a row-label column of
// type 5, shows black with yellow text for one second, then fades in ten
// steps of 100 ms back to the grid's label colours; the row is then normal
// again (chronoHotRows holds the rules; its ticks come from chronoTicker).
// Grids with a row-label column of type 1 only change the row state: their
// subclasses colour hot rows' cells themselves.
//
// When the grid's rows are rebuilt (a new table, rows removed) the fades of
// the rows that went end; a fade never reads a row it cannot find in the
// grid's tables, and the grid ends every fade when it is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "advGrid.h"
#include "chronoHotRows.h"

class chronoGrid : public advGrid, private chronoHotRowsView
{
public:
    chronoGrid();
    explicit chronoGrid(const advContext& context);
    ~chronoGrid() override;

    // Marks a row of the grid's current table hot (state 5, fade step -1)
    // and shows its hot label at once; a hot row's fade starts again. False
    // (nothing done) for a null row, a grid without table or a row that is
    // not in the grid's table.
    bool SetRowHot(sqlRow* row);
    const chronoHotRows& GetHotRows() const { return m_hot; }

    // The drawing context of a hot row's label cell; false (context left as
    // it was) when the row is not hot.
    bool GetHotLabelContext(int row, advGridCellContext& context);
    // The type-5 row-label cell: the hot label of a hot row, else the
    // ordinary row label.
    virtual void DrawRowLabelHot(wxDC& dc, int row, int labelColumn, const wxRect& rect);
    void DrawRowCustomCell(wxDC& dc, int row, int labelColumn, const wxRect& rect) override;

    // The bold face of a cell font, made once while the font stands: cells
    // drawn bold share one font, set and measured once, not a new one each.
    const wxFont& BoldOf(const wxFont& font);

    // The rows rebuilt: the fades of rows that went end.
    void SynchronizeRowsView(bool autosize) override;
    // The rows shown again after rows were only added to the table, the
    // last at `row`: every fading row is still there, the columns stand as
    // they are. One row added is inserted into the grid alone.
    void SynchronizeAddedRows(int row);
    // The rows shown again after one row was added to the table at `row`
    // (the others sorted around it), or after the row at `row` was removed:
    // that row alone is inserted into the grid or removed from it when it
    // can be, else the rows (and the columns' widths and looks) are
    // synchronized whole.
    void SynchronizeAddedRow(int row);
    void SynchronizeRemovedRow(int row);

private:
    // One row added (`change` +1) or removed (-1) at `row`, shown alone in
    // a batch of row changes; false when the rows were synchronized whole.
    bool SynchronizeOneRowChanged(int row, int change);

    // ---- chronoHotRowsView ----
    sqlTable* GetHotTable() const override { return GetTable(); }
    sqlTable* GetHotSourceTable() const override { return GetSourceTable(); }
    // The hot label and a faded row are drawn with the grid's next paint (a
    // re-sorted pane paints its rows then anyway): marking a row or a step
    // of its fade draws nothing at once.
    void RedrawHotLabel(int row) override;
    void RefreshHotRow(int row) override { InvalidateRow(row); }

    chronoHotRows m_hot{*this};
    wxFont m_boldOf;
    wxFont m_bold;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoGrid);
};
