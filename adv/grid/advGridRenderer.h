// The renderers of the grid's data types. They never read the table: the
// grid fills its cell context (advGrid::PrepareCellContext), handlers of
// GRID_CELL_CONTEXT may change it, and the renderer paints the context.
#pragma once

#include <wx/grid.h>
#include <wx/imaglist.h>

#include "advBitmap.h"

class advGrid;
class advGridCellContext;

// The grid's context of a cell after the GRID_CELL_CONTEXT handlers; null
// when the grid is not an advGrid.
advGridCellContext* SendCellContext(advGrid* grid, int row, int col, const wxGridCellAttr* attr, bool selected);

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

// The image of an image list whose index is the cell's value.
class advGridCellImageRenderer : public wxGridCellNumberRenderer
{
public:
    explicit advGridCellImageRenderer(wxImageList* images = nullptr) : m_images(images) {}
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellImageRenderer(m_images); }
    // The image index of a cell text: its leading integer, 0 without one;
    // -1 when the list has no such image.
    int ImageIndex(const wxString& text) const;

private:
    wxImageList* m_images;
};

// A grey disc with the cell's value in it.
class advGridCellOrder : public wxGridCellNumberRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellOrder(); }
};

// A box with the connector lines of a knock-out table.
class advGridCellDuelRenderer : public wxGridCellStringRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new advGridCellDuelRenderer(); }
    virtual advGridCellContext* GetCellContext(advGrid* grid, int row, int col, const wxGridCellAttr* attr,
                                               bool selected);
    // Whether the cell's connector joins upward (odd pair position) in a round.
    static bool JoinsUpward(int row, int col);
};
