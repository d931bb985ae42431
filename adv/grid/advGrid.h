// The program's data grid: a wxGrid bound to an in-memory table through
// advGridTableBase, with typed cells and their renderers, stacked rows of
// column labels (names, key markers, filters, custom rows) and columns of
// row labels (text, row state, expand marker, custom), hover events for
// cells and label cells, and one drawing context through which every cell
// and label is painted after handlers (GRID_CELL_CONTEXT and the label
// events) had a chance to restyle it.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <wx/clntdata.h>
#include <wx/grid.h>
#include <wx/pen.h>

#include "advBitmap.h"
#include "advHook.h"
#include "sqlTable.h"

class advContext;
class advGridTableBase;
class sqlData;
class sqlField;

// The drawing context of one cell or label cell. It travels with the grid's
// context events as their client object, so a handler changes the very
// context that is drawn afterwards.
class advGridCellContext : public wxClientData
{
public:
    // Every field back to its reset value, except the check state and the
    // span rectangle.
    void Reset();

    wxFont font;
    wxPen pen;
    int alignHorz = wxALIGN_LEFT;
    int alignVert = wxALIGN_CENTRE_VERTICAL;
    wxColour bkColorStart;
    wxColour bkColorEnd;
    int bkDirection = wxDOWN;
    wxColour textColor;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    advBitmapContainer bitmaps;
    wxString text;
    int isSelected = 0;
    // -1 no check box, 0 unchecked, any other value checked.
    int checkState = -1;
    wxRect spanRect;
};

// Paints a context into a rectangle: background, border, bitmaps, text;
// the border without the background when the background is already there.
void DrawCellFromContext(wxDC& dc, const wxRect& rect, const advGridCellContext& context, bool backgroundShown = false);
// The background step alone (no border when `withBorder` is false).
void DrawCellBackground(wxDC& dc, const wxRect& rect, const advGridCellContext& context, bool withBorder);
void DrawCellBitmaps(wxDC& dc, const wxRect& rect, const advGridCellContext& context);
// The text area: the rectangle less 1 pixel on each side and the margins.
wxRect CellTextRect(const wxRect& rect, const advGridCellContext& context);

wxDECLARE_EVENT(GRID_FILTER_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(GRID_CELL_CONTEXT, wxGridEvent);
wxDECLARE_EVENT(GRID_COL_LABEL_CONTEXT, wxGridEvent);
wxDECLARE_EVENT(GRID_ROW_LABEL_CONTEXT, wxGridEvent);
wxDECLARE_EVENT(GRID_CORNER_LABEL_CONTEXT, wxGridEvent);
wxDECLARE_EVENT(GRID_COL_LABEL_SPAN, wxGridEvent);
wxDECLARE_EVENT(GRID_CORNER_LABEL_SPAN, wxGridEvent);
wxDECLARE_EVENT(GRID_CONTEXT_MENU, wxGridEvent);
wxDECLARE_EVENT(GRID_CELL_ENTER, wxGridEvent);
wxDECLARE_EVENT(GRID_CELL_LEAVE, wxGridEvent);
wxDECLARE_EVENT(GRID_COL_LABEL_ENTER, wxGridEvent);
wxDECLARE_EVENT(GRID_COL_LABEL_LEAVE, wxGridEvent);
wxDECLARE_EVENT(GRID_ROW_LABEL_ENTER, wxGridEvent);
wxDECLARE_EVENT(GRID_ROW_LABEL_LEAVE, wxGridEvent);
wxDECLARE_EVENT(GRID_ROWS_SYNCHRONIZED, wxCommandEvent);
wxDECLARE_EVENT(GRID_COLUMNS_SYNCHRONIZED, wxCommandEvent);
wxDECLARE_EVENT(GRID_COLUMNS_ARRANGED, wxCommandEvent);

class advGrid : public wxGrid
{
public:
    // Label types of a column-label row / row-label column.
    enum
    {
        LABEL_NAME = 1,     // column names / row label text
        LABEL_KEY = 2,      // key marker / row state marker
        LABEL_FILTER = 3,   // filter row / expand marker
        LABEL_CUSTOM = 4,   // custom row (column labels)
        LABEL_CUSTOM_ROW = 5 // custom column (row labels)
    };

    struct LabelStyle
    {
        wxColour start;
        wxColour end;
        wxColour text;
        int direction = wxDOWN;
    };

    advGrid();
    explicit advGrid(const advContext& context);
    advGrid(const advGrid&) = delete;
    advGrid& operator=(const advGrid&) = delete;
    ~advGrid() override;

    bool CreateFromContext(const advContext& context);
    // Registers the kinds "grid" and "gridadministration" and their creation
    // with the construction record.
    static void RegisterConstruction();
    // Editors of a cell type ("advDate" ...) given by a library above this
    // one: grids created afterwards edit cells of the type with a new editor
    // from the factory; an empty factory brings the built-in editor back.
    // Main thread, at start-up.
    // Set answers the factory it replaces; tests use a TypeEditorHook::Scope.
    using TypeEditorFactory = std::function<wxGridCellEditor*()>;
    using TypeEditorHook = advHookMap<struct advGridTypeEditorTag, wxString, TypeEditorFactory>;
    static TypeEditorFactory SetTypeEditor(const wxString& type, TypeEditorFactory factory)
    {
        return TypeEditorHook::Set(type, std::move(factory));
    }

    // ---------------------------------------------------------------- table
    advGridTableBase* GetTableBase() const;
    sqlTable* GetTable() const;
    sqlTable* GetSourceTable() const;
    bool SetGridTable(wxGridTableBase* model, bool takeOwnership, wxGridSelectionModes mode);
    bool SetTable(sqlTable* table, const wxString& visibleColumns = wxString());
    void Synchronize();
    // The model's rows shown again under the columns the grid already has
    // (the model's widths and attributes applied again, as Synchronize does):
    // the cells and row labels are painted again, the column labels and the
    // corner only when a column's width changed. A model with other columns
    // than the grid's, or a grid inside a batch: Synchronize.
    void SynchronizeRows();
    sqlData* GetCellData(int row, int col) const;
    sqlField* GetField(int row, int col) const;
    wxString GetCellValueByIndex(int row, int col);
    wxString GetCellValueByName(int row, const wxString& name);

    // ---------------------------------------------------------------- labels
    int AddColLabelRow(int type, int size);
    int AddRowLabelColumn(int type, int size);
    void SetColLabelRows(int type, int size);
    void SetRowLabelColumn(int type, int size);
    void ClearColLabelRows();
    void SetColLabelHeight(int height);
    void SplitColLabelSize(int total);
    void SplitRowLabelSize(int total);
    wxRect GetColLabelRowRect(int n, int col) const;
    wxRect GetCornerLabelRowRect(int n) const;
    int GetColLabelRowsCount() const { return m_colLabelRows.GetNbRows(); }
    int GetRowLabelColumnsCount() const { return m_rowLabelColumns.GetNbRows(); }
    int GetColLabelRowType(int n) const;
    int GetColLabelRowSize(int n) const;
    int GetRowLabelColumnType(int n) const;
    int GetRowLabelColumnSize(int n) const;
    int GetColLabelRowOffset(int n) const;
    int GetRowLabelColumnOffset(int n) const;
    int GetColLabelRowAt(int y, int& n) const;
    int GetRowLabelColumnTypeAt(int x) const;
    int GetRowLabelColumnAt(int x) const;
    int GetColLabelRowIndexAt(int y) const;
    bool RedrawColLabelCell(int labelRow, int col);
    bool RedrawRowLabelCell(int row, int labelColumn);
    void RedrawRowLabels(int row);
    void RedrawRowStateCells(int row);
    bool RefreshCell(int row, int col);
    void RefreshRow(int row);
    // The row's cells and row-label cells painted again with the windows'
    // next paint (the toolkit's frame clock joins the changes of one pass of
    // the event loop); nothing is drawn now. A row outside the grid: nothing.
    void InvalidateRow(int row);
    void ForceRefreshAll();
    // The cells and row labels painted again with the windows' next paint;
    // the column labels and the corner stand.
    void RefreshCellsAndRowLabels(bool eraseBackground);

    // ---------------------------------------------------------------- filters
    // The filter text shown in a column's filter label row.
    wxString GetColumnFilter(const wxString& name) const;
    void SetColumnFilter(const wxString& name, const wxString& text);
    // Forgets every column filter and shows the whole source again.
    void ClearFilters();
    // Whether a grid column (by its visible name) has a non-empty filter.
    bool HasFilter();
    // Rebuilds the view from the source rows every filtered column accepts
    // (advGridFilterModel::FilterView) and tells the parent (GRID_FILTER_CHANGED: rows left, -1 unfiltered).
    void ApplyFilter();
    // (Which rows a filter keeps is advGridFilterModel's.)
    // The filter dialog over the column's distinct values; on OK its text
    // becomes the column's filter and the filter is applied. False when no
    // filter dialog is installed.
    virtual bool OpenColumnFilter(int col);

    // The column filter and arrangement dialogs are built from window
    // templates, in a library above this one, which installs them here at
    // start-up. The filter dialog gets the record (parent, distinct-values
    // table, style, the current filter text as value) and the screen
    // rectangle it takes; it answers wxID_OK with the chosen filter text.
    // The arrangement dialog rewrites the visible-column list of the grid's
    // source table and answers wxID_OK when it did.
    using FilterDialogFunction = int (*)(const advContext& record, const wxRect& place, wxString& chosen);
    using ArrangeDialogFunction = int (*)(advGrid& grid);
    struct ColumnDialogs
    {
        FilterDialogFunction filter = nullptr;
        ArrangeDialogFunction arrange = nullptr;
    };
    // Set answers the dialogs it replaces; tests use a ColumnDialogsHook::Scope.
    using ColumnDialogsHook = advHook<struct advGridColumnDialogsTag, ColumnDialogs>;
    static ColumnDialogs SetColumnDialogs(FilterDialogFunction filter, ArrangeDialogFunction arrange)
    {
        return ColumnDialogsHook::Set({filter, arrange});
    }

    // ---------------------------------------------------------------- sorting
    // A sort request for a grid column: ascending unless the column is the
    // ascending sorting column; the view is sorted and the rows rebuilt.
    // False (nothing done) when the grid is not sortable.
    bool SortColumn(int col);

    // ---------------------------------------------------------------- selection
    // Selected rows plus the rows of selected blocks, ascending, each once.
    wxArrayInt GetSelectedRowArray();
    int GetSelectedRowCount();
    bool IsRowSelected(int row);
    int GetFirstSelectedRow();
    void SelectRowOnce(int row, bool add, bool force);
    void SelectRows(const wxArrayInt& rows, bool add);
    void SelectAllRows();
    void DeselectRow(int row);
    void DeselectRows(const wxArrayInt& rows);
    int SelectNextRow();
    int SelectPreviousRow();
    int GetCurrentRow();
    // A new table (the caller's) with copies of the selected view rows.
    sqlTable* GetSelectedTable();
    void SetSelectedRowsState(int state);
    wxGridCellCoordsArray GetSelectedCells();
    static wxArrayInt GetRowsOfCells(const wxGridCellCoordsArray& cells);

    // ---------------------------------------------------------------- layout, menu, clipboard
    // The arrangement dialog; on OK the grid shows, announces
    // (GRID_COLUMNS_ARRANGED) and saves the new columns. False when none is
    // installed or the user left it unchanged.
    bool ArrangeColumns();
    void ChooseFont();
    void RestoreDefaultLayout();
    // Tab-separated text: copy all (every view column and row) or copy
    // selection (visible columns, selected rows). Tabs and line breaks
    // inside cells become blanks so that each field stays in its column.
    wxString GetClipboardText(bool selection);
    bool CopyToClipboard(bool selection);
    // The six menu identifiers (arrange, copy all, copy selection, font,
    // restore, save), reserved once.
    static int MenuId(int index);
    // The six items' actions, bound for every menu the grid pops up (derived
    // grids' menus included).
    void OnContextMenuItem(wxCommandEvent& event);

    // ---------------------------------------------------------------- by column name
    // Each finds the column by name; an unknown name is reported and changes nothing.
    using wxGrid::SetCellAlignment;
    using wxGrid::SetCellBackgroundColour;
    using wxGrid::SetCellFont;
    using wxGrid::SetCellRenderer;
    using wxGrid::SetCellTextColour;
    using wxGrid::SetCellValue;
    using wxGrid::SetReadOnly;
    using wxGrid::SetCellEditor;
    using wxGrid::SetCellSize;
    using wxGrid::SetColAttr;
    using wxGrid::AutoSizeColumn;
    using wxGrid::DisableColResize;
    void SetCellAlignment(int row, const wxString& name, int horizontal, int vertical);
    void SetCellBackgroundColour(int row, const wxString& name, const wxColour& colour);
    void SetCellFont(int row, const wxString& name, const wxFont& font);
    void SetCellRenderer(int row, const wxString& name, wxGridCellRenderer* renderer);
    void SetCellTextColour(int row, const wxString& name, const wxColour& colour);
    void SetCellValue(int row, const wxString& name, const wxString& value);
    void SetReadOnly(int row, const wxString& name, bool readOnly = true);
    void SetCellEditor(int row, const wxString& name, wxGridCellEditor* editor);
    void SetCellSize(int row, const wxString& name, int rows, int cols);
    void SetColAttr(const wxString& name, wxGridCellAttr* attr);
    // Silently nothing for an unknown name.
    void AutoSizeColumn(const wxString& name, bool setAsMin);
    void DisableColResize(const wxString& name);
    int CountRowsOfHeight(int height) const;
    // Runs of equal texts in a column become one spanning cell with the alignment.
    void MergeEqualCells(int col, int horizontal, int vertical);
    void MergeEqualCells(const wxString& name, int horizontal, int vertical);
    // Screen rectangle of a pop-up holding this grid, below or above the control.
    wxRect GetPopupRect(wxWindow* control);
    // The same from the control's screen rectangle and the display's client area.
    wxRect GetPopupRect(const wxRect& control, const wxRect& display);

    // ---------------------------------------------------------------- helpers
    void SetColAlignment(int col, int horizontal, int vertical);
    void SetColAlignment(const wxString& name, int horizontal, int vertical);
    void ChangeColSize(int col, int width);
    void ChangeColSize(const wxString& name, int width);
    int GetColSizeByName(const wxString& name);
    int ChangeRowSize(int row, int height);
    bool ScrollToRow(int row, int col, int above);
    int GetTotalColumnsWidth(int margin) const;
    int GetTotalRowsHeight(int margin) const;
    bool SetFont(const wxFont& font) override;

    // Label style i (0 labels, 1 odd rows, 2 even rows, 3 selection).
    const LabelStyle& GetLabelStyle(int i) const { return m_styles[i < 0 || i > 3 ? 0 : i]; }
    void SetLabelStyle(int i, const LabelStyle& style);
    advGridCellContext& GetCellContext() { return m_context; }
    // Hovered positions (-1 when none).
    wxPoint GetHoveredCell() const { return wxPoint(m_hoverCol, m_hoverRow); }
    // A drawing-context event (cell or label) processed at once; while it
    // runs, IsDrawingContext is true: its handlers run inside a paint, where
    // the model and the rows must not change.
    bool ProcessContextEvent(wxEvent& event);
    bool IsDrawingContext() const { return m_drawingContext > 0; }

    bool stretchLastColumn = false;
    int stretchThreshold = 0;
    bool drawCellHighlight = true;
    bool sortable = true;
    bool columnsMoved = false;
    bool corner_label_ownerdraw = false;

    // ---------------------------------------------------------------- wxGrid overrides
    void DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr) override;
    void DrawRowLabel(wxDC& dc, int row) override;
    void DrawColLabels(wxDC& dc, const wxArrayInt& cols) override;
    void DrawColLabel(wxDC& dc, int col) override;
    void DrawCornerLabel(wxDC& dc) override;
    wxPen GetDefaultGridLinePen() override;
    // A whole refresh paints the column labels and corner again, except at
    // the end of SynchronizeRows with the columns as they were.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // ---------------------------------------------------------------- own virtuals
    virtual void SynchronizeRowsSrc(bool autosize);
    virtual void SynchronizeRowsView(bool autosize);
    // One row inserted into the model at `row` of its rows (appended when
    // `row` is the grid's row count) shown by one notification, as
    // SynchronizeRowsView would show it (edit control closed, selection
    // cleared, GRID_ROWS_SYNCHRONIZED sent) without rebuilding the other
    // rows. False, nothing done, when the model shows a filtered view, holds
    // other than one row more, or the rows have sizes or an order of their
    // own (a rebuild would reset them): the caller rebuilds the rows.
    bool SynchronizeRowInserted(int row);
    // The same for one row removed from the model at `row` of the grid's
    // rows: false, nothing done, when the model shows a filtered view, holds
    // other than one row less, or the rows have sizes or an order of their own.
    bool SynchronizeRowDeleted(int row);
    // Whether one row added (`change` +1) or removed (-1) at `row` can be
    // shown alone (the conditions above).
    bool CanSynchronizeOneRow(int row, int change);
    // A batch of row changes (BeginBatch, EndBatch): at its end the cells
    // and row labels are painted again, the column labels and the corner
    // only when the columns' count, widths or labels changed meanwhile (or
    // when rows or columns are frozen).
    void BeginRowsBatch();
    void EndRowsBatch();
    // The selection cleared when there is one: rows shown again send no
    // deselection event when nothing was selected.
    void DropSelection();
    virtual void SynchronizeColumns(bool autosize);
    virtual bool SwapRows(int a, int b);
    virtual void PopupContextMenu();
    virtual void AppendContextMenu(wxMenu* menu);
    virtual int GetColIndex(const wxString& name);
    virtual wxString GetColName(int col);
    virtual advGridCellContext* PrepareCellContext(int row, int col, const wxGridCellAttr* attr, bool selected);
    // Whether a cell's background is already on the grid window's paint,
    // which first fills its whole area in one colour, the one most cells
    // had at the paint before; the cell's colour is counted for the next.
    bool IsBackgroundShown(wxDC& dc, const advGridCellContext& context);
    virtual void OnCornerNameClick(wxGridEvent& event);
    virtual void OnCornerFilterClick(wxGridEvent& event);
    virtual void OnCornerKeyClick(wxGridEvent& event);
    virtual void OnCornerCustomClick(wxGridEvent& event);
    virtual void OnColNameClick(int labelRow, int col);
    virtual void OnColFilterClick(int labelRow, int col);
    virtual void OnColKeyClick(int labelRow, int col);
    virtual void OnColCustomClick(int labelRow, int col);
    virtual void OnRowLabelClick(wxGridEvent& event);
    virtual void DrawCornerNameCell(wxDC& dc, int labelRow, const wxRect& rect);
    virtual void DrawCornerKeyCell(wxDC& dc, int labelRow, const wxRect& rect);
    virtual void DrawCornerFilterCell(wxDC& dc, int labelRow, const wxRect& rect);
    virtual void DrawCornerCustomCell(wxDC& dc, int labelRow, const wxRect& rect);
    virtual void DrawButton(wxDC& dc, const wxRect& rect, bool hot);
    virtual void DrawRowLabelCell(wxDC& dc, int row, int labelColumn, const wxRect& rect);
    virtual void DrawRowLabelTextCell(wxDC& dc, int row, int labelColumn, const wxRect& rect);
    virtual void DrawRowStateCell(wxDC& dc, int row, int labelColumn, const wxRect& rect);
    virtual void DrawRowLabelButton(wxDC& dc, int row, const wxRect& rect, bool hot);
    virtual void DrawRowExpandCell(wxDC& dc, int row, const wxRect& rect);
    virtual void DrawRowCustomCell(wxDC& dc, int row, int labelColumn, const wxRect& rect);
    virtual void DrawColLabelCell(wxDC& dc, int labelRow, int col, const wxRect& rect);
    virtual void DrawColNameCell(wxDC& dc, int labelRow, int col, const wxRect& rect);
    virtual void DrawColKeyCell(wxDC& dc, int labelRow, int col, const wxRect& rect);
    virtual void DrawColFilterCell(wxDC& dc, int labelRow, int col, const wxRect& rect);
    virtual void DrawColCustomCell(wxDC& dc, int labelRow, int col, const wxRect& rect);

    bool ShowPrimaryKeys();

    // Label drawing helpers.
    advGridCellContext& PrepareLabelContext();
    void PaintLabelBackground(wxDC& dc, const wxRect& rect);

    // The gradient and bitmap of a row-state marker for a state (6: none).
    static void RowStateLook(int state, wxColour& from, wxColour& to, int& bitmapIndex);
    // Whether the grid column's field is of the type "advBool".
    bool IsBoolColumn(int col) const;
    // Row state of a view row; 6 without view or outside it.
    int GetViewRowState(int row) const;

    // Bitmaps, by index of this list.
    enum
    {
        BMP_SORT_ASC,
        BMP_SORT_DESC,
        BMP_COLUMNS,
        BMP_KEY_TABLE,
        BMP_SEARCH,
        BMP_SEARCH_DELETE,
        BMP_FIND,
        BMP_CANCEL,
        BMP_UPDATE,
        BMP_ADD,
        BMP_ADD2,
        BMP_REMOVE,
        BMP_TRIANGLE,
        BMP_COUNT
    };
    const advBitmap& GetGridBitmap(int index) const { return m_bitmaps[index]; }

    // The library's scrollbars, and on GTK 3 the scrolled widget's size
    // request made to agree with them (advGrid.cpp).
    void AdjustScrollbars() override;

protected:
    void SendLabelEvent(wxEventType type, int row, int col);
    // A custom label cell: its context event, then (with two label rows or
    // more) its span event, then the drawing in the span rectangle.
    void DrawSpanningLabel(wxDC& dc, const wxRect& rect, wxEventType contextType, wxEventType spanType, int row,
                           int col);

private:
    // One row added (`change` +1) or removed (-1) at `row`, without a rebuild.
    bool SynchronizeOneRow(int row, int change);
    // The editor registered from above for the type, else the built-in one.
    static wxGridCellEditor* TypeEditor(const wxString& type, wxGridCellEditor* builtIn);
    void InitMembers();
    void OnKeyDown(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    bool HandleKey(wxKeyEvent& event);
    void OnPaintUnder(wxPaintEvent& event);
    // Before the grid window's own paint: its area filled at once.
    void OnGridWindowPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLabelLeftClick(wxGridEvent& event);
    void OnGridMotion(wxMouseEvent& event);
    void OnGridEnterLeave(wxMouseEvent& event);
    void OnColLabelMotion(wxMouseEvent& event);
    void OnColLabelEnterLeave(wxMouseEvent& event);
    void OnRowLabelMotion(wxMouseEvent& event);
    void OnRowLabelEnterLeave(wxMouseEvent& event);
    // Moves a hovered position: leave for the old valid one, enter for the new.
    void MoveHover(int& first, int& second, int newFirst, int newSecond, wxEventType leave, wxEventType enter);
    int AddLabelEntry(sqlTable& table, int type, int size, int current, bool columns);
    void SplitLabelSize(sqlTable& table, int total, bool columns);
    int LabelSum(const sqlTable& table, int before) const;

    sqlTable m_colLabelRows;
    sqlTable m_rowLabelColumns;
    LabelStyle m_styles[4];
    wxColour m_buttonColours[10];
    // The column dialogs installed from above.
    advGridCellContext m_context;
    int m_hoverRow = -1, m_hoverCol = -1;
    int m_hoverColLabelRow = -1, m_hoverColLabelCol = -1;
    int m_hoverRowLabelRow = -1, m_hoverRowLabelCol = -1;
    advBitmap m_bitmaps[BMP_COUNT];
    std::map<wxString, wxString> m_filters;
    int m_drawingContext = 0;
    // The colour of the last fill of the grid window's area; the colour
    // most cells of the paint had (a majority vote).
    wxColour m_filledColour;
    wxColour m_votedColour;
    int m_votes = 0;
    // The model's column names at the last synchronisation of the columns.
    std::vector<wxString> m_syncedColumns;
    // Set while a batch of row changes ends with the columns unchanged and
    // no frozen rows or columns.
    bool m_rowsOnlyRefresh = false;
    // The columns' widths and labels as a batch of row changes found them.
    struct ColumnLook
    {
        int width;
        wxString label;
        bool operator==(const ColumnLook&) const = default;
    };
    std::vector<ColumnLook> ColumnLooks() const;
    std::vector<ColumnLook> m_rowsBatchColumns;
    // The row's cells (a row of the grid, which has columns) painted again
    // with the grid window's next paint.
    void InvalidateRowCells(int row);

    wxDECLARE_DYNAMIC_CLASS(advGrid);
};
