// The renderers of the grid's data types. They never read the table: the
// grid fills its cell context (advGrid::PrepareCellContext), handlers of
// GRID_CELL_CONTEXT may change it, and the renderer paints the context.
#pragma once

#include <wx/grid.h>

#include "advBitmap.h"

class advGrid;
class advGridCellContext;

class advGridCellStringRenderer : public wxGridCellStringRenderer
{
public:
    explicit advGridCellStringRenderer(bool multiLine = false) : m_multiLine(multiLine) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellStringRenderer(m_multiLine); }

    // The grid's context of the cell after the GRID_CELL_CONTEXT handlers;
    // null when the grid is not an advGrid.
    virtual advGridCellContext* GetCellContext(advGrid* grid, int row, int col, const wxGridCellAttr* attr,
                                               bool selected);

    // A multi-line text cut to its first line followed by " ...".
    static wxString FirstLine(const wxString& text);

protected:
    bool m_multiLine;
};

class advGridCellNumberRenderer : public advGridCellStringRenderer
{
public:
    wxGridCellRenderer* Clone() const override { return new advGridCellNumberRenderer(); }
};

class advGridCellFloatRenderer : public advGridCellStringRenderer
{
public:
    wxGridCellRenderer* Clone() const override { return new advGridCellFloatRenderer(); }
};

class advGridCellDateRenderer : public advGridCellStringRenderer
{
public:
    wxGridCellRenderer* Clone() const override { return new advGridCellDateRenderer(); }
};

class advGridCellBoolRenderer : public advGridCellStringRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellBoolRenderer(); }
    // Where the check box goes inside the cell for the context's alignment.
    static wxRect CheckBoxRect(const wxRect& cell, const advGridCellContext& context, const wxSize& box);
};

class advGridCellExpandRenderer : public advGridCellStringRenderer
{
public:
    explicit advGridCellExpandRenderer(bool expanded);
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellExpandRenderer(m_expanded); }
    bool IsExpanded() const { return m_expanded; }

private:
    bool m_expanded;
    advBitmap m_plus;
    advBitmap m_minus;
};

// The state of the cell's row as a coloured band and an icon.
class advGridCellStateRowRenderer : public wxGridCellNumberRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellStateRowRenderer(); }
};
