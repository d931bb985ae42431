// The table model of every data grid: answers the grid's questions (size,
// cell texts, cell types, column labels) straight from an in-memory table,
// writes edited cells back into it, and keeps a second table, the view,
// through which the grid may show a subset of the rows without touching the
// table it was given. The view shares the source's row objects, so a change
// through the view is a change to the source.
//
// Grid column c always means position c of the view's visible-column list.
// Cells are read through the table's own accessors at paint time: nothing is
// copied per cell, so the work follows the visible rows.
//
// Main thread only.
#pragma once

#include <wx/grid.h>
#include <wx/string.h>

class advContext;
class advGrid;
class sqlData;
class sqlField;
class sqlTable;

class advGridTableBase : public wxGridTableBase
{
public:
    advGridTableBase() = default;
    explicit advGridTableBase(const advContext& context);
    advGridTableBase(const advGridTableBase&) = delete;
    advGridTableBase& operator=(const advGridTableBase&) = delete;
    ~advGridTableBase() override;

    // ---------------------------------------------------------------- binding
    sqlTable* GetSourceTable() const { return m_source; }
    sqlTable* GetViewTable() const { return m_view; }
    // The attached grid when it is an advGrid, else null.
    advGrid* GetGrid() const;
    // Drops a separate view; the table becomes source and view.
    void SetTable(sqlTable* table, const wxString& visibleColumns);
    // Installs a view (owned when it differs from the source).
    void SetViewTable(sqlTable* view);
    // Back to the source: the source when a separate view was dropped, else null.
    sqlTable* ClearView();
    void SetKey(const wxString& key) { m_key = key; }
    const wxString& GetKey() const { return m_key; }
    const wxString& GetVisibleColumnsText() const { return m_visibleColumns; }
    // Applies the visible columns (empty list: the stored text) to both
    // tables and forgets the active widths; false without a source.
    bool SetVisibleColumns(const wxString& list);
    // The user's arrangement: the list becomes both tables' visible columns,
    // the active widths stay.
    void ArrangeVisibleColumns(const wxString& list);

    // ---------------------------------------------------------------- wxGridTableBase
    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    wxString GetTypeName(int row, int col) override;
    bool CanGetValueAs(int row, int col, const wxString& typeName) override;
    bool CanSetValueAs(int row, int col, const wxString& typeName) override;
    long GetValueAsLong(int row, int col) override;
    double GetValueAsDouble(int row, int col) override;
    void SetValueAsLong(int row, int col, long value) override;
    void SetValueAsDouble(int row, int col, double value) override;
    void SetView(wxGrid* grid) override;
    void Clear() override;
    bool InsertRows(size_t pos = 0, size_t numRows = 1) override;
    bool AppendRows(size_t numRows = 1) override;
    bool DeleteRows(size_t pos = 0, size_t numRows = 1) override;
    // Rows are numbered from 1, as the toolkit's table does.
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

    // ---------------------------------------------------------------- own
    virtual int GetRowId(int row);
    virtual sqlData* GetCellData(int row, int col);
    virtual sqlField* GetField(int row, int col);
    virtual bool SwapRows(int a, int b);
    virtual void SortByColumn(int col, bool ascending);
    virtual int GetColIndex(const wxString& name);
    virtual wxString GetColName(int col);
    virtual wxString GetColLabel(int col);
    virtual void ApplyColumnWidths();
    virtual void ApplyColumnAttributes();
    // Typed accessors: the column is a table column (index or name), as in
    // the table operations they forward to on the view.
    virtual bool SetCellDateTimeByName(const wxString& column, int row, const wxDateTime& value);
    virtual bool SetCellDateTime(int column, int row, const wxDateTime& value);
    virtual bool SetCellDoubleByName(const wxString& column, int row, double value);
    virtual bool SetCellDouble(int column, int row, double value);
    virtual bool SetCellIntByName(const wxString& column, int row, int32_t value);
    virtual bool SetCellInt(int column, int row, int32_t value);
    virtual bool SetCellShortByName(const wxString& column, int row, int16_t value);
    virtual bool SetCellShort(int column, int row, int16_t value);
    virtual bool SetCellByName(const wxString& column, int row, const wxString& text, const wxString& pattern = wxString());
    virtual bool SetCell(int column, int row, const wxString& text, const wxString& pattern = wxString());
    virtual bool SetCellNullByName(const wxString& column, int row);
    virtual bool SetCellNull(int column, int row);
    virtual wxString GetCellByName(const wxString& column, int row, const wxString& pattern = wxString(),
                                   const wxString& nullText = wxString());
    virtual wxString GetCell(int column, int row, const wxString& pattern = wxString(),
                             const wxString& nullText = wxString());
    virtual int16_t GetCellShortByName(const wxString& column, int row, int16_t def = 0);
    virtual int16_t GetCellShort(int column, int row, int16_t def = 0);
    virtual int32_t GetCellIntByName(const wxString& column, int row, int32_t def = 0);
    virtual int32_t GetCellInt(int column, int row, int32_t def = 0);
    virtual double GetCellDoubleByName(const wxString& column, int row, double def = 0.0);
    virtual double GetCellDouble(int column, int row, double def = 0.0);
    virtual wxDateTime GetCellDateTimeByName(const wxString& column, int row, const wxDateTime& def = wxDefaultDateTime);
    virtual wxDateTime GetCellDateTime(int column, int row, const wxDateTime& def = wxDefaultDateTime);
    virtual int GetTableRowsCount();
    virtual int GetTableColumnsCount();
    // Marks the edited row: 3 (updated) unless it is a new row (2).
    virtual void OnCellChanged(wxGridEvent& event);

    // ---------------------------------------------------------------- saved layout
    // Under the group named by the key in the application's INI file:
    // "grid_columns" (name:pixel width, joined by ",") and "grid_font" (face,
    // pixel width, pixel height, weight, row height). Each is false and
    // changes nothing without a key, tables, grid or configuration.
    bool SaveColumnsLayout();
    // The saved columns become the visible ones with their pixel widths;
    // malformed items and unknown names are skipped.
    bool LoadColumnsLayout();
    bool SaveFont();
    bool LoadFont();
    bool DeleteLayout();

    // Every visible column's active width unset, in both tables.
    void ResetColumnWidths();
    // Every visible column's active width set to minus the grid's width.
    bool StoreColumnWidths();

    // The grid width of an active display width: pixels for d < 1, else d
    // characters of `charWidth` plus two characters of padding.
    static int GridWidthOf(int displayWidth, int charWidth);

private:
    // The cell behind a grid cell, null (reported) outside the grid.
    sqlData* CellAt(int row, int col, bool report);
    sqlField* FieldAt(int col, bool report) const;
    // The text a cell's value shows in its column.
    wxString TextOf(const sqlData* data, int col) const;
    void DropView();
    void ForBothTables(void (*apply)(sqlTable&, const wxString&), const wxString& text);

    sqlTable* m_source = nullptr;
    sqlTable* m_view = nullptr;
    wxString m_visibleColumns;
    wxString m_key;
    // The character width of the cell font last measured (measuring takes a
    // drawing context): measured again when the font or the scale changes.
    wxFont m_measuredFont;
    double m_measuredScale = 0;
    int m_charWidth = 0;
};
