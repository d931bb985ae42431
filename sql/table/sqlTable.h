// The in-memory table: columns (a record of fields), rows of cells, row ids
// and states, primary and foreign keys, the visible-column list, row maps,
// group-bys, cell spans and derived tables.
//
// Misuse (a bad column or row index, a name no column has) raises an
// assertion (advTools::Assert) where the operation says so and answers a
// neutral result: null, the default, the null text, -1, false or no change.
// Column arguments given by name are resolved with GetIndexColumn (first
// exact, case-sensitive match) and then handled like the index form.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <wx/any.h>
#include <wx/arrstr.h>
#include <wx/fontenc.h>
#include <wx/object.h>

#include "sqlRecord.h"
#include "sqlRow.h"
#include "sqlRowMap.h"
#include "sqlRowCondition.h"
#include "sqlTableFwd.h"

class sqlDate;
class sqlDatetime;
class sqlSmallDatetime;
class wxWindow;
class wxTextOutputStream;
class wxXmlNode;
class advMessage;

// A merged-cell region for display.
class sqlCellSize : public wxObject
{
public:
    sqlCellSize(int row, int column, int rows, int columns) : m_row(row), m_column(column), m_rows(rows), m_columns(columns)
    {
    }
    int m_row, m_column, m_rows, m_columns;
};

class sqlForeignKey : public wxObject
{
public:
    sqlForeignKey() = default;
    sqlForeignKey(const sqlIndexArray& columns, sqlTable* referencedTable, const sqlIndexArray& referencedColumns)
        : m_columns(columns), m_referencedTable(referencedTable), m_referencedColumns(referencedColumns)
    {
    }
    sqlForeignKey(int column, sqlTable* referencedTable, int referencedColumn)
        : m_columns{column}, m_referencedTable(referencedTable), m_referencedColumns{referencedColumn}
    {
    }
    sqlForeignKey(const sqlForeignKey& other) = default;

    const sqlIndexArray& GetColumns() const { return m_columns; }
    sqlTable* GetReferencedTable() const { return m_referencedTable; }
    void SetReferencedTable(sqlTable* table) { m_referencedTable = table; }
    const sqlIndexArray& GetReferencedColumns() const { return m_referencedColumns; }

private:
    friend class sqlTable;
    sqlIndexArray m_columns;
    sqlTable* m_referencedTable = nullptr; // not owned
    sqlIndexArray m_referencedColumns;
};

using sqlForeignKeyArray = std::vector<sqlForeignKey*>;
using sqlCellSizeArray = std::vector<sqlCellSize*>;

// A run of consecutive rows, both ends included.
class sqlGroup : public wxObject
{
public:
    sqlGroup(int first = 0, int last = 0) : m_first(first), m_last(last) {}
    int m_first, m_last;
};

using sqlGroupArray = std::vector<sqlGroup*>;

// The groups of one group-by, in row order; owns them.
class sqlGroupBy : public wxObject
{
public:
    sqlGroupBy() = default;
    sqlGroupBy(const sqlGroupBy&) = delete;
    sqlGroupBy& operator=(const sqlGroupBy&) = delete;
    ~sqlGroupBy() override;
    sqlGroupArray m_groups;
};

// A group-by (owned) under its name, the grouping columns joined by ",".
class sqlGroupIndex : public wxObject
{
public:
    sqlGroupIndex() = default;
    sqlGroupIndex(sqlGroupBy* groupBy, const wxString& name) : m_groupBy(groupBy), m_name(name) {}
    sqlGroupIndex(const sqlGroupIndex&) = delete;
    sqlGroupIndex& operator=(const sqlGroupIndex&) = delete;
    ~sqlGroupIndex() override { delete m_groupBy; }
    sqlGroupBy* m_groupBy = nullptr;
    wxString m_name;
};

using sqlGroupIndexArray = std::vector<sqlGroupIndex*>;

// The group-bys of a table in the order they were made; owns them.
class sqlGroupByIndex : public wxObject
{
public:
    sqlGroupByIndex() = default;
    sqlGroupByIndex(const sqlGroupByIndex&) = delete;
    sqlGroupByIndex& operator=(const sqlGroupByIndex&) = delete;
    ~sqlGroupByIndex() override { Clear(); }
    void Clear();
    sqlGroupIndexArray m_entries;
};

class sqlTableRankIndex;

class sqlTable : public wxObject
{
public:
    // ---------------------------------------------------------------- storage

    explicit sqlTable(const wxString& name = wxString());
    // An unnamed table whose columns are copies of the record's fields.
    explicit sqlTable(const sqlRecord& record);
    // Name, origin text, columns (current values included) and the visible
    // list are always copied; rows (with their ids, and the row counter),
    // the primary key and the foreign keys on request. Row maps, group-bys,
    // cell spans and derived tables are never copied. A copy without rows
    // and without ownership is an empty view to be filled with the source's
    // rows (the source must outlive it).
    sqlTable(const sqlTable& source, bool copyRows, bool copyPrimaryKey, bool copyForeignKeys, bool ownsRows);
    sqlTable(const sqlTable&) = delete;
    sqlTable& operator=(const sqlTable&) = delete;
    ~sqlTable() override;

    wxString GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    const wxString& GetOrigin() const { return m_origin; }
    void SetOrigin(const wxString& origin) { m_origin = origin; }
    // The last row id handed out.
    int GetRowCounter() const { return m_rowCounter; }
    void SetRowCounter(int counter) { m_rowCounter = counter; }
    // The column record: the column definitions and the table's current
    // record, source and target of row copies.
    sqlRecord* GetRecord() const { return m_columns; }
    sqlMatrix* GetMatrix() const { return m_matrix; }
    sqlGroupByIndex& GetGroupBys() { return m_groupBys; }
    const sqlIndexArray& GetPrimary() const { return m_primary; }
    const sqlIndexArray& GetVisibleColumns() const { return m_visible; }
    // The tables derived from this one (its counters, filed by name), made
    // on first need by their user; the table owns them.
    wxObject* GetDerivedTables() const { return m_derived; }
    void SetDerivedTables(wxObject* base);

    // Cell spans: appends one (always true); reads the sizes at a cell: the
    // span's sizes on its top-left cell, 0 and 0 inside a span, 1 and 1
    // elsewhere, false with -1 and -1 outside the table.
    bool SetCellSize(int row, int column, int rows, int columns);
    bool GetCellSize(int row, int column, int& rows, int& columns) const;

    // ---------------------------------------------------------------- columns

    int GetNbColumns() const { return m_columns ? m_columns->GetCount() : 0; }
    int GetIndexColumn(const wxString& name) const { return m_columns ? m_columns->GetIndex(name) : -1; }
    int GetIndexColumnWide(const wchar_t* name, size_t length) const
    {
        return m_columns ? m_columns->GetIndexWide(name, length) : -1;
    }
    // The name in the local 8-bit character set (as scripts hold it).
    int GetIndexColumnLocal(const char* bytes, size_t length) const
    {
        return m_columns ? m_columns->GetIndexLocal(bytes, length) : -1;
    }
    sqlField* GetColumn(int i) const;
    sqlField* GetColumnByName(const wxString& name) const { return GetColumn(GetIndexColumn(name)); }
    // Appends the index of every name of a comma-separated list (parts
    // trimmed); a name no column has raises an assertion and is skipped.
    void GetColumnsIndex(const wxString& list, sqlIndexArray& indexes) const;

    // Each takes ownership of its field and answers the new column's index.
    int AddColumn(sqlField* field);
    int AddColumnAny(const wxString& name);
    int AddColumnChar(const wxString& name, int width = 0);
    int AddColumnCharNumber(const wxString& name);
    int AddColumnShort(const wxString& name);
    int AddColumnLong(const wxString& name);
    int AddColumnDouble(const wxString& name);
    int AddColumnChrono(const wxString& name);
    int AddColumnRanking(const wxString& name);
    int AddColumnDate(const wxString& name);
    int AddColumnDatetime(const wxString& name);
    int AddColumnNode(const wxString& name);
    int AddColumnObject(const wxString& name);
    // Copies of every column, renamed prefix + name + suffix; answer the new
    // column count.
    int AddColumns(const sqlTable& table, const wxString& prefix = wxString(), const wxString& suffix = wxString());
    int AddColumnsFromRecord(const sqlRecord& record, const wxString& prefix = wxString(),
                             const wxString& suffix = wxString());
    // Inserts the field (ownership taken) at a position from 0 to the column
    // count, with a clone of its value in every row; false (the field stays
    // the caller's) for another position. Keys, visible list and row maps
    // follow the columns they name.
    bool InsertColumn(int position, sqlField* field);
    bool InsertColumns(int position, const sqlTable* table, const wxString& prefix = wxString(),
                       const wxString& suffix = wxString());
    bool InsertColumnsFromRecord(int position, const sqlRecord& record, const wxString& prefix = wxString(),
                                 const wxString& suffix = wxString());
    // Gives column i a new value class (ownership taken; the value stays the
    // caller's when refused): every cell is reloaded from its canonical text.
    bool ChangeColumn(int i, sqlData* value);
    bool ChangeColumnByName(const wxString& name, sqlData* value) { return ChangeColumn(GetIndexColumn(name), value); }
    // In every row, the source cell's value is copied into the destination.
    bool CopyColumn(int destination, int source);
    // Moves the source column in front of the column at the destination.
    bool MoveColumn(int destination, int source);
    void RemoveColumnAt(int i, int count = 1);
    void RemoveColumnByName(const wxString& name);

    wxString GetColumnName(int i) const;
    void SetColumnName(int i, const wxString& name);
    void SetColumnNameByName(const wxString& name, const wxString& newName) { SetColumnName(GetIndexColumn(name), newName); }
    wxString GetColumnLabel(int i) const;
    wxString GetColumnLabelByName(const wxString& name) const { return GetColumnLabel(GetIndexColumn(name)); }
    void SetColumnLabel(int i, const wxString& label);
    void SetColumnLabelByName(const wxString& name, const wxString& label) { SetColumnLabel(GetIndexColumn(name), label); }
    wxString GetColumnFormat(int i) const;
    wxString GetColumnFormatByName(const wxString& name) const { return GetColumnFormat(GetIndexColumn(name)); }
    void SetColumnFormat(int i, const wxString& format);
    void SetColumnFormatByName(const wxString& name, const wxString& format);
    wxString GetColumnTypeName(int i) const;
    wxString GetColumnTypeNameByName(const wxString& name) const { return GetColumnTypeName(GetIndexColumn(name)); }
    void SetColumnTypeName(int i, const wxString& typeName);
    void SetColumnTypeNameByName(const wxString& name, const wxString& typeName);
    int GetColumnStyle(int i) const;
    int GetColumnStyleByName(const wxString& name) const { return GetColumnStyle(GetIndexColumn(name)); }
    void SetColumnStyle(int i, int style);
    void SetColumnStyleByName(const wxString& name, int style) { SetColumnStyle(GetIndexColumn(name), style); }
    int GetColumnAlignment(int i) const;
    int GetColumnAlignmentByName(const wxString& name) const { return GetColumnAlignment(GetIndexColumn(name)); }
    void SetColumnAlignment(int i, int alignment);
    void SetColumnAlignmentByName(const wxString& name, int alignment) { SetColumnAlignment(GetIndexColumn(name), alignment); }
    int GetColumnWidth(int i) const;
    int GetColumnWidthByName(const wxString& name) const { return GetColumnWidth(GetIndexColumn(name)); }
    void SetColumnWidth(int i, int width);
    void SetColumnWidthByName(const wxString& name, int width) { SetColumnWidth(GetIndexColumn(name), width); }
    int GetColumnWidthActive(int i) const;
    int GetColumnWidthActiveByName(const wxString& name) const { return GetColumnWidthActive(GetIndexColumn(name)); }
    void SetColumnWidthActive(int i, int width);
    void SetColumnWidthActiveByName(const wxString& name, int width) { SetColumnWidthActive(GetIndexColumn(name), width); }
    int GetColumnType(int i) const;
    int GetColumnTypeByName(const wxString& name) const { return GetColumnType(GetIndexColumn(name)); }
    int GetColumnSize(int i) const;
    int GetColumnSizeByName(const wxString& name) const { return GetColumnSize(GetIndexColumn(name)); }

    void ModifyColumnStyle(int i, int set, int clear);
    void ModifyColumnStyleByName(const wxString& name, int set, int clear);
    void SetColumnStyle1(int i, int on);
    bool IsColumnStyle1(int i) const;
    int GetNbColumnsStyle1() const;
    void SetColumnReadOnly(int i, int on);
    bool IsColumnReadOnly(int i) const;
    int ResetColumnWidthsActive();

    // Longest cell text of the column (its format, empty null text).
    int GetColumnMaxLength(int i) const;
    int GetColumnMaxLengthByName(const wxString& name) const { return GetColumnMaxLength(GetIndexColumn(name)); }
    int GetFirstFilledColumn(const sqlIndexArray& indexes) const;
    int GetFirstFilledColumnByNames(const wxString& list) const;
    int IsColumnFilled(int i) const;

    // New tables (the caller's) from columns.
    sqlTable* CloneColumns() const;
    sqlTable* CopyColumnsAt(const sqlIndexArray& indexes) const;
    sqlTable* CopyColumns(const wxString& list) const;

    // Visible-column list: column indexes in display order.
    bool SetVisibleColumns(const wxString& list);
    void ClearVisibleColumns() { m_visible.clear(); }
    bool AddVisibleColumn(const wxString& name);
    bool AddVisibleColumnIndex(int i);
    bool RemoveVisibleColumnAt(int position);
    int GetVisibleColumnsCount() const { return static_cast<int>(m_visible.size()); }
    int GetVisibleColumnsIndex(int position) const;
    int FindVisibleColumnsIndex(int i) const;
    int FindVisibleColumnsIndexByName(const wxString& name) const;
    sqlField* GetVisibleColumn(int position) const;
    wxString GetVisibleColumnName(int position) const;
    wxString GetVisibleColumnLabel(int position) const;
    int GetVisibleColumnWidth(int position) const;
    wxString GetVisibleCell(int position, int row) const;
    sqlData* GetVisibleCellData(int position, int row) const;

    // Keys.
    void SetPrimary(const wxString& list);
    int AddForeignKey(const sqlIndexArray& columns, sqlTable* table, const sqlIndexArray& referencedColumns);
    int AddForeignKeyColumn(int column, sqlTable* table, int referencedColumn);
    int GetNbForeignKeys() const { return static_cast<int>(m_foreignKeys.size()); }
    sqlForeignKey* GetForeignKey(int position) const;
    sqlForeignKey* FindForeignKey(const sqlIndexArray& columns) const;
    sqlForeignKey* FindForeignKeyByColumn(int i) const;

    // ---------------------------------------------------------------- cells

    sqlData* GetCellData(int column, int row) const;
    sqlData* GetCellDataByName(const wxString& column, int row) const { return GetCellData(GetIndexColumn(column), row); }
    // Formatted with the pattern (empty: the column's format); the null text
    // for a null value and on bad coordinates.
    wxString GetCell(int column, int row, const wxString& pattern = wxString(), const wxString& nullText = wxString()) const;
    wxString GetCellByName(const wxString& column, int row, const wxString& pattern = wxString(),
                           const wxString& nullText = wxString()) const
    {
        return GetCell(GetIndexColumn(column), row, pattern, nullText);
    }
    int32_t GetCellInt(int column, int row, int32_t def = 0) const;
    int32_t GetCellIntByName(const wxString& column, int row, int32_t def = 0) const { return GetCellInt(GetIndexColumn(column), row, def); }
    int16_t GetCellShort(int column, int row, int16_t def = 0) const;
    int16_t GetCellShortByName(const wxString& column, int row, int16_t def = 0) const { return GetCellShort(GetIndexColumn(column), row, def); }
    double GetCellDouble(int column, int row, double def = 0.0) const;
    double GetCellDoubleByName(const wxString& column, int row, double def = 0.0) const { return GetCellDouble(GetIndexColumn(column), row, def); }
    wxDateTime GetCellDateTimeValue(int column, int row, const wxDateTime& def = wxDefaultDateTime) const;
    wxDateTime GetCellDateTimeValueByName(const wxString& column, int row, const wxDateTime& def = wxDefaultDateTime) const
    {
        return GetCellDateTimeValue(GetIndexColumn(column), row, def);
    }
    sqlDate* GetCellDate(int column, int row) const;
    sqlDate* GetCellDateByName(const wxString& column, int row) const { return GetCellDate(GetIndexColumn(column), row); }
    sqlSmallDatetime* GetCellSmallDatetime(int column, int row) const;
    sqlSmallDatetime* GetCellSmallDatetimeByName(const wxString& column, int row) const { return GetCellSmallDatetime(GetIndexColumn(column), row); }
    sqlDatetime* GetCellDatetime(int column, int row) const;
    sqlDatetime* GetCellDatetimeByName(const wxString& column, int row) const { return GetCellDatetime(GetIndexColumn(column), row); }
    wxAny* GetCellAny(int column, int row) const;
    wxAny* GetCellAnyByName(const wxString& column, int row) const;
    wxObject* GetCellObject(int column, int row) const;
    wxObject* GetCellObjectByName(const wxString& column, int row) const;
    wxXmlNode* GetCellNode(int column, int row) const;
    wxXmlNode* GetCellNodeByName(const wxString& column, int row) const;
    // Types 4 and 5 the number, dates the year, others the leading integer
    // of the display text.
    int GetCellAsInt(int column, int row) const;
    int GetCellAsIntByName(const wxString& column, int row) const { return GetCellAsInt(GetIndexColumn(column), row); }
    int GetCellAnyInt(int column, int row) const;
    int GetCellAnyIntByName(const wxString& column, int row) const { return GetCellAnyInt(GetIndexColumn(column), row); }
    bool IsCellNull(int column, int row) const;
    bool IsCellNullByName(const wxString& column, int row) const { return IsCellNull(GetIndexColumn(column), row); }

    // The same on a row object (from GetRow or a row map).
    sqlData* GetRowCellData(const sqlRow* row, int column) const;
    sqlData* GetRowCellDataByName(const sqlRow* row, const wxString& column) const { return GetRowCellData(row, GetIndexColumn(column)); }
    wxString GetRowCell(const sqlRow* row, int column, const wxString& pattern = wxString(),
                        const wxString& nullText = wxString()) const;
    wxString GetRowCellByName(const sqlRow* row, const wxString& column, const wxString& pattern = wxString(),
                              const wxString& nullText = wxString()) const
    {
        return GetRowCell(row, GetIndexColumn(column), pattern, nullText);
    }
    int32_t GetRowCellInt(const sqlRow* row, int column, int32_t def = 0) const;
    int32_t GetRowCellIntByName(const sqlRow* row, const wxString& column, int32_t def = 0) const { return GetRowCellInt(row, GetIndexColumn(column), def); }
    int16_t GetRowCellShort(const sqlRow* row, int column, int16_t def = 0) const;
    int16_t GetRowCellShortByName(const sqlRow* row, const wxString& column, int16_t def = 0) const { return GetRowCellShort(row, GetIndexColumn(column), def); }
    double GetRowCellDouble(const sqlRow* row, int column, double def = 0.0) const;
    double GetRowCellDoubleByName(const sqlRow* row, const wxString& column, double def = 0.0) const { return GetRowCellDouble(row, GetIndexColumn(column), def); }
    wxAny* GetRowCellAny(const sqlRow* row, int column) const;
    wxAny* GetRowCellAnyByName(const sqlRow* row, const wxString& column) const { return GetRowCellAny(row, GetIndexColumn(column)); }
    wxObject* GetRowCellObject(const sqlRow* row, int column) const;
    wxObject* GetRowCellObjectByName(const sqlRow* row, const wxString& column) const { return GetRowCellObject(row, GetIndexColumn(column)); }

    // Setters: false and no change on bad coordinates, else the value's
    // own answer.
    bool SetCell(int column, int row, const wxString& text, const wxString& pattern = wxString());
    bool SetCellByName(const wxString& column, int row, const wxString& text, const wxString& pattern = wxString())
    {
        return SetCell(GetIndexColumn(column), row, text, pattern);
    }
    bool SetCellInt(int column, int row, int32_t value);
    bool SetCellIntByName(const wxString& column, int row, int32_t value) { return SetCellInt(GetIndexColumn(column), row, value); }
    bool SetCellShort(int column, int row, int16_t value);
    bool SetCellShortByName(const wxString& column, int row, int16_t value) { return SetCellShort(GetIndexColumn(column), row, value); }
    bool SetCellDouble(int column, int row, double value);
    bool SetCellDoubleByName(const wxString& column, int row, double value) { return SetCellDouble(GetIndexColumn(column), row, value); }
    bool SetCellDateTimeValue(int column, int row, const wxDateTime& value);
    bool SetCellDateTimeValueByName(const wxString& column, int row, const wxDateTime& value)
    {
        return SetCellDateTimeValue(GetIndexColumn(column), row, value);
    }
    bool SetCellNull(int column, int row, bool null = true);
    bool SetCellNullByName(const wxString& column, int row, bool null = true) { return SetCellNull(GetIndexColumn(column), row, null); }
    bool SetCellAny(int column, int row, const wxAny& content);
    bool SetCellAnyByName(const wxString& column, int row, const wxAny& content);
    bool SetCellObject(int column, int row, wxObject* object);
    bool SetCellObjectByName(const wxString& column, int row, wxObject* object);
    bool SetCellNode(int column, int row, wxXmlNode* node);
    bool SetCellNodeByName(const wxString& column, int row, wxXmlNode* node) { return SetCellNode(GetIndexColumn(column), row, node); }
    // value := delta + value (null counts as 0).
    bool AddToCellInt(int column, int row, int32_t delta);
    bool AddToCellIntByName(const wxString& column, int row, int32_t delta) { return AddToCellInt(GetIndexColumn(column), row, delta); }
    bool AddToCellShort(int column, int row, int16_t delta);
    bool AddToCellShortByName(const wxString& column, int row, int16_t delta) { return AddToCellShort(GetIndexColumn(column), row, delta); }
    // Nulls `count` columns from `column` over `rows` rows from `first`
    // (first -1: every row).
    void SetCellsNull(int column, int count, int first, int rows);
    // 1, 2, 3 ... in row order.
    bool NumberRows(int column);

    bool SetRowCell(sqlRow* row, int column, const wxString& text, const wxString& pattern = wxString());
    bool SetRowCellByName(sqlRow* row, const wxString& column, const wxString& text, const wxString& pattern = wxString())
    {
        return SetRowCell(row, GetIndexColumn(column), text, pattern);
    }
    bool SetRowCellInt(sqlRow* row, int column, int32_t value);
    bool SetRowCellIntByName(sqlRow* row, const wxString& column, int32_t value) { return SetRowCellInt(row, GetIndexColumn(column), value); }
    bool SetRowCellShort(sqlRow* row, int column, int16_t value);
    bool SetRowCellShortByName(sqlRow* row, const wxString& column, int16_t value) { return SetRowCellShort(row, GetIndexColumn(column), value); }
    bool SetRowCellDouble(sqlRow* row, int column, double value);
    bool SetRowCellDoubleByName(sqlRow* row, const wxString& column, double value) { return SetRowCellDouble(row, GetIndexColumn(column), value); }
    bool SetRowCellNull(sqlRow* row, int column);
    bool SetRowCellNullByName(sqlRow* row, const wxString& column) { return SetRowCellNull(row, GetIndexColumn(column)); }
    bool SetRowCellObject(sqlRow* row, int column, wxObject* object);
    bool SetRowCellObjectByName(sqlRow* row, const wxString& column, wxObject* object) { return SetRowCellObject(row, GetIndexColumn(column), object); }

    bool IsRowNull(int row) const;
    // Any primary-key cell null; row -1 asks the column record.
    bool IsPrimaryNull(int row) const;

    // ---------------------------------------------------------------- rows

    int GetNbRows() const { return m_matrix ? m_matrix->GetCount() : 0; }
    void SetNbRows(int n);
    sqlRow* GetRow(int i) const;
    // The first row from `from` on whose cell of `column` is a whole number
    // (short or long, not null) equal to `value`; -1 when none. The scan
    // reads the cells in place, for the short lookup tables read per event.
    int FindRowLong(int column, int32_t value, int from = 0) const;
    // A whole-number cell (short or long, not null) of a row, read in place.
    static bool ReadLongCell(const sqlRow* row, int column, int32_t& value);
    int GetRowIndex(const sqlRow* row) const;
    // The index of the row at `address` while it is still the row of id
    // `rowId` (a row made since at that address has another id), looked for
    // at `place` and beside it first (a row added above or below moves the
    // others by one), else everywhere; -1 when it went. The row is read only
    // once found.
    int FindRowAt(const sqlRow* address, int rowId, int place = -1) const;
    int GetRowId(int i) const;
    int GetRowState(int i) const;
    void SetRowState(int i, int state);
    int SetRowsState(int state);
    int RemoveRowsByState(int state, bool other = false);
    int GetRowMark(int i) const;
    void SetRowMark(int i, int value);

    // From a record (null: the column record); answers the index.
    int AddRow(const sqlRecord* record = nullptr);
    sqlRow* InsertRow(int position, const sqlRecord* record = nullptr);
    int AddRowCopy(const sqlRow* row);
    // Appends rows read straight into their cells, as a cursor reads them:
    // each new row has the column record's kinds of value, all null, and
    // `read` fills it, answering 1 for a row, 0 when there is no more and
    // -1 when it cannot read into rows (then nothing is appended). Answers
    // the rows appended, or -1.
    int AppendRowsRead(const std::function<int(sqlRow& row)>& read);
    bool InsertRowCopy(int position, const sqlRow* row);
    int AddRows(const sqlTable* table, bool byName = false);
    bool InsertRows(int position, const sqlTable* table, bool byName = false);
    sqlTable* NewTableWithRow(int i) const;
    sqlTable* CopyRows(int first, int last) const;

    // Removed rows leave every row map first.
    void RemoveRowAt(int i, int count = 1);
    void RemoveAllRows();
    bool RemoveRowByPrimary(const sqlRecord* record = nullptr);
    void RemoveRowsByPrimary(const sqlTable* table);

    void CopyRowToRecord(int i, sqlRecord* record = nullptr) const;
    void CopyRecordToRow(int i, const sqlRecord* record = nullptr);
    int SetRowFromRow(int i, const sqlRow* sourceRow, const sqlTable* sourceTable, const wxString& suffix);
    int CompareRowText(const sqlRow* row, const sqlRecord& record) const;
    bool CopyCellsByKey(sqlTable* other, const sqlIndexArray& targetColumns, const sqlIndexArray& sourceColumns,
                        const sqlIndexArray& otherKeyColumns, const sqlIndexArray& keyColumns) const;
    bool CopyCellsByKeyNames(sqlTable* other, const wxString& targetList, const wxString& sourceList,
                             const wxString& otherKeyList, const wxString& keyList) const;

    // Linear look-ups: the first matching row from 0, -1 when none.
    int GetIndexRow(int column, const wxString& text) const;
    int GetIndexRowByName(const wxString& column, const wxString& text) const { return GetIndexRow(GetIndexColumn(column), text); }
    int GetIndexRowShort(int column, int16_t value) const;
    int GetIndexRowShortByName(const wxString& column, int16_t value) const { return GetIndexRowShort(GetIndexColumn(column), value); }
    int GetIndexRowInt(int column, int32_t value) const;
    int GetIndexRowIntByName(const wxString& column, int32_t value) const { return GetIndexRowInt(GetIndexColumn(column), value); }
    int GetIndexRowData(int column, const sqlData& value) const;
    int GetIndexRowDataByName(const wxString& column, const sqlData& value) const { return GetIndexRowData(GetIndexColumn(column), value); }
    sqlRow* GetRowByPrimary(const wxString& text) const;
    wxString LookupCell(const wxString& column, const wxString& text, const wxString& resultColumn,
                        const wxString& def = wxString()) const;
    int32_t LookupCellInt(const wxString& column, const wxString& text, const wxString& resultColumn,
                          int32_t def = 0) const;
    wxString GetPrimaryText(int i, const wxString& separator) const;
    int LoadRowByKeyText(const wxString& text, const wxString& separator);

    // Halving searches over rows sorted on the column (FindRowSorted and
    // FindRowByPrimaryKey expect descending order, the others ascending).
    int FindRowSorted(int column, const wxString& text) const;
    int FindRowSortedByName(const wxString& column, const wxString& text) const { return FindRowSorted(GetIndexColumn(column), text); }
    int FindRowSortedShort(int column, int16_t value) const;
    int FindRowSortedShortByName(const wxString& column, int16_t value) const { return FindRowSortedShort(GetIndexColumn(column), value); }
    int FindRowSortedInt(int column, int32_t value) const;
    int FindRowSortedIntByName(const wxString& column, int32_t value) const { return FindRowSortedInt(GetIndexColumn(column), value); }
    int FindRowSortedData(int column, const sqlData& value) const;
    int FindRowSortedDataByName(const wxString& column, const sqlData& value) const { return FindRowSortedData(GetIndexColumn(column), value); }
    int FindRowById(int id) const;
    int FindRowByPrimaryKey(const sqlRecord& key) const;

    // Primary-key look-ups. A key record holds copies of the first key
    // columns' fields.
    int CompareRowToKey(int i, const sqlRecord& key) const;
    int FindRowByPrimary1(const wxString& text) const;
    int FindRowByPrimary2(const wxString& text1, const wxString& text2) const;
    int GetFirstRowByPrimary(const sqlRecord& key) const;
    int GetFirstRowByPrimary1(const wxString& text) const;
    int GetFirstRowByPrimary2(const wxString& text1, const wxString& text2) const;
    sqlTable* SelectRowsByPrimary(const sqlRecord& key) const;
    sqlTable* SelectRowsByPrimary1(const wxString& text) const;
    sqlTable* SelectRowsByPrimary2(const wxString& text1, const wxString& text2) const;
    // For a table kept in descending primary-key order.
    int UpsertRowByPrimary(const sqlRecord* record, bool replace);
    void MergeByPrimary(const sqlTable* table, bool replace);

    // Row maps.
    sqlRowMap* AddRowMap(const wxString& list);
    sqlRowMap* FindRowMap(const wxString& name) const;
    sqlRow* FindRowByMap(const wxString& name, const wxString& keyText) const;
    int GetNbRowMaps() const { return static_cast<int>(m_rowMaps.size()); }
    void AddRowToMaps(sqlRow* row);
    // Takes the row out of every row map (only entries holding that row).
    void RemoveRowFromMaps(sqlRow* row);
    void ClearRowMaps();
    void ClearRowMap(const wxString& name);
    void RemoveRowMap(const wxString& name);
    void RemoveAllRowMaps();

    // ---------------------------------------------------------------- order
    // (sqlTableOrder.cpp) Rows are reordered in place by one heap sort over
    // the row list; rows that compare equal end in the order that sort
    // leaves them. An order specification is a comma-separated list of
    // "column [direction [NULL_OK]]": the direction "DESC" (any case) is
    // descending, any other word ascending; NULL_OK counts only as third word
    // and only for ranking. Nulls-last puts null cells after the others in
    // either direction.

    // (table, position, position): positive when the first row goes first.
    using RowCompare = std::function<int(const sqlTable&, int, int)>;

    void OrderBy(const wxString& order, bool nullsLast = true);
    void OrderByColumn(int column, bool ascending = true, bool nullsLast = true);
    // Appends column indexes, ascending flags (1/0) and null-ok flags (1/0);
    // an item naming no column is reported and left out.
    void ParseOrder(const wxString& order, sqlIndexArray& columns, sqlIndexArray& ascending,
                    sqlIndexArray& nullOk) const;
    void SortRows(const sqlIndexArray& columns, const sqlIndexArray& ascending, bool nullsLast = true);
    void SortRowsAscending(const sqlIndexArray& columns, bool nullsLast = true);
    // Negative when row x goes before row y.
    int CompareRows(int x, int y, const sqlIndexArray& columns, const sqlIndexArray& ascending,
                    bool nullsLast) const;
    void SortRowsWith(const RowCompare& compare);
    // Back to creation order (increasing row ids).
    void OrderByRowId();
    void SwapRows(int a, int b);
    // The primary-key columns joined by ", " (after "Order By " with the
    // prefix), sorting by them when asked; empty without primary key.
    wxString OrderByPrimary(wxString& text, bool prefix = true, bool sort = false);
    // "Order By " and the key's own columns (or, with referenced, the
    // referenced table's); empty without key.
    wxString GetForeignKeyOrderBy(const sqlForeignKey* key, bool referenced) const;
    // A uniformly random order.
    void OrderRandom();
    // Records the current order in the column "__SAVE_ORDER_COLUMN__";
    // RestoreOrder returns to it (rows added since come last) and removes the
    // column, false when no order was saved.
    bool SaveOrder();
    bool RestoreOrder();
    // Moves the rows whose text in the text column equals an earlier row's
    // right behind it (moved rows are copies with new ids); stops at the
    // first row whose integer column holds more than 1.
    void GatherEqualRows(int textColumn, int intColumn);
    void GatherEqualRowsByName(const wxString& textColumn, const wxString& intColumn);

    // ---------------------------------------------------------------- key texts
    // (sqlTableKeys.cpp) Where clauses and key texts of the primary and
    // foreign keys, column lists, and the primary key's upkeep. A negative
    // row position stands for the column record where the operation allows.

    // The primary-key column names joined by the separator.
    wxString GetPrimaryColumns(const wxString& separator) const;
    // " Where " then "column=literal" per primary-key column joined by
    // " And ", each literal the value's own (GetSQL); " Where " alone
    // without a primary key. With a quote character, each column name
    // stands quoted (QuoteName).
    wxString GetPrimaryWhere(int row, wxChar quote = 0) const;
    // The same condition without " Where ".
    wxString GetPrimaryCondition(int row, wxChar quote = 0) const;
    // The name between two quote characters, each one inside doubled; the
    // name itself for the quote 0.
    static wxString QuoteName(const wxString& name, wxChar quote);
    // " Where " then "column=literal" per key column joined by " And ", and a
    // last blank; empty without a key. The column is the own one, or with
    // `referenced` the referenced one. The literal is the own value's SQL
    // literal; it stands bare only when it reads as a number and the named
    // column is numeric, else it is a quoted text literal.
    wxString GetForeignKeyWhere(const sqlForeignKey* key, int row, bool referenced) const;
    // "A, B (Table : X, Y)"; empty without a key.
    wxString GetForeignKeyText(const sqlForeignKey* key) const;
    // The canonical texts of the listed cells joined by "|" (the row maps'
    // key text).
    wxString GetRowKeyText(int row, const sqlIndexArray& columns) const;
    wxString GetRowKeyText(const sqlRow* row, const sqlIndexArray& columns) const;
    // The names of the listed columns joined by ",".
    wxString GetColumnNames(const sqlIndexArray& columns) const;
    // Every column as "prefix.name label" (prefix and "." only with a
    // prefix, the label only when asked and different from the name),
    // joined by ",".
    wxString GetColumnsList(const wxString& prefix, bool labels) const;
    wxString GetColumnsListWithTable(bool labels) const;
    void SetPrimaryColumns(const sqlIndexArray& columns);
    void SetPrimaryColumn(int column);
    // Every column whose style has the primary bit, in column order.
    void SetPrimaryFromStyle();
    // Sorts by the primary key and reports the rows whose key text equals
    // the previous row's in one summary: an error line to the sink, or one
    // box captioned "Erreur" without a sink. True when any was found.
    bool CheckPrimaryDuplicates(advMessage* sink = nullptr);
    void RemoveAllForeignKeys();

    // ---------------------------------------------------------------- text forms
    // (sqlTableText.cpp) Separated values, CSV files, the dump form of the
    // backup file, XML elements, display lines, tables from pasted text and
    // the comparison of two tables. Cell texts are canonical unless said.

    // The column names, or a row's canonical texts (nothing for a null),
    // each followed by the separator, then a line feed; row -1 gives the
    // header. A text holding the separator, a double quote or a line end is
    // written between double quotes with its quotes doubled.
    wxString GetCsvLine(int row, wxUniChar separator) const;
    // The same over the visible-column list.
    wxString GetCsvVisibleLine(int row, wxUniChar separator) const;
    // The header and every row line; both answer the row count. The stream
    // receives carriage return and line feed at every line end.
    int AppendCsv(wxString& text, wxUniChar separator) const;
    int WriteCsv(wxTextOutputStream& stream, wxUniChar separator) const;
    // Creates or replaces the file with the header and the rows, lines
    // ending with carriage return and line feed, in UTF-8, Windows-1252
    // (also for the system and default encodings) or another encoding,
    // without byte-order mark. A Windows-1252 file writes "?" for a character
    // the set cannot hold and still answers true, after one warning line to
    // the sink (one box without a sink) giving the number of cells that lost
    // characters. False when the file cannot be written or the text cannot be
    // converted to another encoding at all.
    bool ExportCSV(const wxString& fileName, wxFontEncoding encoding, wxUniChar separator,
                   advMessage* sink = nullptr) const;
    // The dump form: the header "\{name}\count" and one line per row, each
    // field's text ("|" as 0x08, line feed as 0x14, carriage return as 0x15)
    // followed by "|". Rows pass through the column record, which keeps the
    // last one. With `skipNullRows` (the competition backup's form) a row of
    // nulls only writes no line, though the header counts it. GetDump
    // answers the row count; WriteDump writes nothing for a table without
    // rows.
    int GetDump(wxString& text, bool skipNullRows = false) const;
    void WriteDump(wxTextOutputStream& stream) const;
    // Reads one dump row line into the column record (no row is added):
    // fields without a part, or with an empty one, stay null. With `trim`
    // (the backup file's reading) each part loses its leading and trailing
    // white space first, so that a part of blanks only leaves a null.
    bool LoadDumpLine(const wxString& line, bool trim = false);
    // Appends one row per line of the text from the character `from` on (the
    // dump's row lines, after its header), each read as LoadDumpLine reads
    // it, straight into the new row's cells (the column record is left as it
    // is); a last line without line end is read too. Answers the rows added.
    int AppendDumpLines(const wxString& text, size_t from = 0, bool trim = false);
    // Appends the element "table" (attribute "name", one "row" per row with
    // one element per column) to the parent; false for a null parent.
    bool ExportXML(wxXmlNode* parent) const;
    // One row per child element; children named after columns load them.
    bool ImportXML(const wxXmlNode* table);
    // The cells in their class's default form (empty for a null) joined by
    // the separator; outside the rows, the column names.
    wxString GetRowText(int row, const wxString& separator) const;
    // "rowID", the names, then the id and GetRowText of the first `count`
    // rows (negative: all), one line each.
    wxString GetDumpWithIds(const wxString& separator, int count = -1) const;
    // One text per row: the cells with their column formats, a blank for a
    // null, joined by the separator.
    void GetRowLines(wxArrayString& list, const wxString& separator) const;
    // Splits the line (parts trimmed) and adds it as a row when it has one
    // part per column.
    bool AddRowFromText(const wxString& line, wxUniChar separator);
    // A new unnamed table of text columns "Column1", "Column2" ... with one
    // row per non-empty line; the caller owns it.
    static sqlTable* CreateFromText(const wxString& text, const wxString& lineSeparators,
                                    const wxString& columnSeparators);
    // True when both tables have the same columns (names, labels, type
    // names) and the same canonical cell texts; otherwise false with the
    // first difference in the message.
    bool CompareTable(const sqlTable* other, wxString& message) const;

    // ---------------------------------------------------------------- grouping and counters
    // (sqlTableGroup.cpp) Counter tables live in the derived tables under
    // their names; group-bys describe runs of equal rows of a table already
    // in key order.

    // A counter table over the comma-separated key columns (name: the key
    // list), one row per distinct key with its "_count_"; keepOrder leaves
    // the rows in their order.
    bool SetCounter(const wxString& keyColumns, const wxString& name = wxString(), bool keepOrder = false);
    // With `create`, a missing counter is made over the columns its name
    // lists.
    sqlTable* GetCounter(const wxString& name, bool create = false);
    int GetCounterCount(const wxString& name);
    int GetCounterTotal(const wxString& name);
    // "_count_" of the row whose key texts equal the separated parts (an
    // empty key text: the all-null key); 0 when none.
    int GetCounterValue(const wxString& name, const wxString& keyText, wxUniChar separator = ',',
                        bool create = false);
    int GetCounterValueAt(const wxString& name, int row, bool create = false);
    // The distinct non-null values of the column in ascending order with
    // their row counts "Nb" (visible: "Nb" then the column). Into the
    // target, emptied of rows, or a new table the caller owns.
    sqlTable* CountValues(int column, sqlTable* target = nullptr) const;
    sqlTable* CountValuesByName(const wxString& column, sqlTable* target = nullptr) const;
    // A new group-by over the key columns; answers its position.
    int GroupBy(const sqlIndexArray& columns);
    int GroupBy(const wxString& columns);
    int GroupBy(int column);
    int GetGroupByCount() const;
    sqlGroupBy* GetGroupBy(int position) const;
    sqlGroupBy* GetGroupByByName(const wxString& name) const;
    int GetGroupCount(int groupBy) const;
    sqlGroup* GetGroup(int groupBy, int group) const;
    void RemoveGroupBy(int position);
    void RemoveGroupByByName(const wxString& name);
    // Sorts both tables by their keys and joins them into a new table (the
    // caller's): kind 1 keeps this table's unmatched rows, 2 the other's,
    // 3 both, any other value only matched rows.
    sqlTable* MergeJoin(const sqlIndexArray& keys, sqlTable* other, const sqlIndexArray& otherKeys, int kind);
    sqlTable* MergeJoin(const wxString& keys, sqlTable* other, const wxString& otherKeys, int kind);
    sqlTable* MergeJoin(int key, sqlTable* other, int otherKey, int kind);

    // ---------------------------------------------------------------- appending from another table
    // (sqlTableAppend.cpp) Through the column record and canonical texts.
    // Titled: the source's row 0 names this table's columns and is not
    // copied. Untitled: by position. False only without a source.
    bool AppendRowsFrom(const sqlTable* source, bool titled);

    // ---------------------------------------------------------------- row filters
    // (sqlTableFilter.cpp) Rows selected by Lua expressions; the binding
    // forms, the restricted interpreter and the error rules are described in
    // sqlRowCondition.h. Each call compiles its expression once and evaluates
    // it row by row; a row whose evaluation fails does not match.

    // Self form (without a caller's state) or, with a caller's state, the
    // text compiled there as it stands. Row by row in order, "row" holding
    // the current index: a matching row gets state 0; any other row is
    // deleted when `remove` is set (the next row then takes its index), else
    // gets state 1. Answers the number of matching rows; -1 with an
    // assertion, and no row touched, when the expression does not compile.
    int Filter(const wxString& expression, bool remove = false, lua_State* state = nullptr);
    // A new table (the caller's) with this table's columns and keys and a
    // copy of each matching row (new ids from 1); without rows, after an
    // assertion, when the expression does not compile.
    sqlTable* CopyFilter(const wxString& expression, lua_State* state = nullptr);
    // Column form, boolean. No target: a new table (the caller's) with this
    // table's columns and keys receives copies of the matching rows; another
    // table: its rows are deleted, then it receives the copies; this table:
    // the rows that do not match are deleted. Copies keep their ids, states,
    // step counters and marks, enter the target's row maps, and the target's
    // row counter rises to the largest copied id so that ids stay unique.
    // Answers the target; none (nothing created or changed) when the
    // expression is empty or does not compile.
    sqlTable* CopyWhere(const wxString& expression, sqlTable* target = nullptr);
    using RowFunction = bool (*)(const sqlTable& table, int row, void* data);
    using RowMethod = bool (*)(void* object, const sqlTable& table, int row, void* data);
    // The same selection by a plain function; a null method object selects
    // nothing (the target is only emptied, or left as it is when it is this
    // table).
    sqlTable* CopyWhereFunction(RowFunction predicate, void* data, sqlTable* target = nullptr);
    sqlTable* CopyWhereMethod(RowMethod predicate, void* object, void* data, sqlTable* target = nullptr);
    // A new view (the caller's): this table's columns, primary and foreign
    // keys, owning no rows, holding this table's own row objects for which
    // the predicate holds, in order. This table must outlive it.
    sqlTable* ViewWhereFunction(RowFunction predicate, void* data) const;
    // Column form, text: one text per row offered as a single choice
    // (advPrompt, which places the dialog itself; `parent` is only a hint).
    // The index chosen, which is the row index; -1 when cancelled or when the
    // expression is empty or does not compile.
    int ChooseRow(const wxString& message, const wxString& caption, const wxString& expression,
                  wxWindow* parent = nullptr, int initial = 0);
    // The column form compiled once for row-by-row use; none (with an
    // assertion) for an empty expression, none after the report when it does
    // not compile.
    std::unique_ptr<sqlRowCondition> CompileRowExpression(const wxString& expression);
    // One row of a compiled column form: its boolean (false on an error or
    // another result), its text (empty on an error or a result that is
    // neither a string nor an integer).
    bool EvalRowCondition(sqlRowCondition* condition, int row);
    wxString EvalRowText(sqlRowCondition* condition, int row);

    // ---------------------------------------------------------------- best times
    // (sqlTableBest.cpp) Result columns derived from time columns (values in
    // milliseconds: above 0 a time, 0 the status "zero", -1 no time, below
    // -1 another status). Sources named by a comma-separated list; a target
    // named by name is created when missing (chrono for times, double for
    // points) unless said otherwise. The index forms refuse (assertion,
    // false) a negative target or an empty source list.

    // Per row: the smallest time of the sources; a first source holding 0
    // stays; a first status is replaced by the first later time.
    bool ComputeBestTime(int target, const sqlIndexArray& sources);
    bool ComputeBestTimeByName(const wxString& target, const wxString& sources);
    // Per row: the sum of the `count` smallest times; with fewer times, the
    // first status below -1 in source order, else -1.
    bool ComputeBestTimeX(int target, const sqlIndexArray& sources, int count);
    bool ComputeBestTimeXByName(const wxString& target, const wxString& sources, int count);
    // Per row: the sum of the sources when all are times, else the first
    // source in order that is no time.
    bool ComputeTotalTime(int target, const sqlIndexArray& sources);
    // The same for one row (live updates recompute the row they change).
    bool ComputeTotalTimeRow(int row, int target, const sqlIndexArray& sources);
    bool ComputeTotalTimeByName(const wxString& target, const wxString& sources);
    // Per row: minuend - subtrahend when both are times and the minuend is
    // the larger; else the minuend's status, the subtrahend's status, or -1.
    bool ComputeSubtractTime(int target, int minuend, int subtrahend);
    bool ComputeSubtractTimeByName(const wxString& target, const wxString& minuend, const wxString& subtrahend);
    // Per row: the sum of the `count` first non-null points once sorted
    // (ascending: the smallest first); null with fewer values; 0 when count
    // is below 1.
    bool ComputeBestPointX(int target, const sqlIndexArray& sources, int count, bool ascending);
    bool ComputeBestPointXByName(const wxString& target, const wxString& sources, int count, bool ascending);

    // The row (not `skip`) with the smallest value above 1 in the column,
    // the first one on ties; none when no row has one.
    sqlRow* FindBestTimeRow(const sqlRow* skip, int column) const;
    // The same among the rows for which the body-form expression holds; an
    // empty expression, or one that does not compile, selects every row.
    sqlRow* FindBestTimeRowWhere(const sqlRow* skip, int column, const wxString& expression);
    sqlRow* GetBestTimeRow(const sqlRow* skip, const wxString& column, const wxString& expression);
    // With a best row whose value is above 0 and a row value above 0: the
    // difference into the row's target, true; otherwise the target is made
    // null, false.
    bool ComputeDiffRow(sqlRow* row, const sqlRow* best, int column, int target);
    bool ComputeDiffRowByName(sqlRow* row, const sqlRow* best, const wxString& column, const wxString& target);
    bool ComputeDiffTimeAll(const sqlRow* best, int column, int target);
    // Only the rows for which the body-form expression holds (all of them
    // when it is empty or does not compile); the others are left as they are.
    bool ComputeDiffTimeWhere(const sqlRow* best, int column, int target, const wxString& expression);
    // Names resolved, never created.
    bool ComputeDiffTimeFrom(const sqlRow* best, const wxString& column, const wxString& target,
                             const wxString& expression);
    // The differences of every row to the best row of the column.
    bool ComputeDiffTime(const wxString& column, const wxString& target);
    // Every row's gap to the smallest value above the threshold (-1 for
    // values not above it; -1 everywhere when there is none).
    bool ComputeDiffToBestAbove(int column, int target, int32_t threshold);
    bool ComputeDiffToBestAboveByName(const wxString& column, const wxString& target, int32_t threshold);

    // Column statistics over the long values strictly above the threshold
    // (null read as 0, a null time as -1), among the rows the predicate
    // keeps (none: every row). A bad column gives the value in brackets.
    using RowPredicate = std::function<bool(const sqlTable& table, int row)>;
    int CountAbove(int column, int32_t threshold, const RowPredicate& predicate = {}) const; // (0)
    int64_t SumAbove(int column, int32_t threshold, const RowPredicate& predicate = {}) const; // (threshold)
    // The threshold when no value is above it. (threshold)
    double AverageAbove(int column, int32_t threshold, const RowPredicate& predicate = {}) const;
    // The population standard deviation in seconds; 0 without values. (0)
    double StdDevAbove(int column, int32_t threshold, const RowPredicate& predicate = {}) const;
    // The threshold when no value is above it. (threshold)
    int32_t MaxAbove(int column, int32_t threshold, const RowPredicate& predicate = {}) const;
    int32_t MinAbove(int column, int32_t threshold, const RowPredicate& predicate = {}) const;
    int CountAboveByName(const wxString& column, int32_t threshold, const RowPredicate& predicate = {}) const
    {
        return CountAbove(GetIndexColumn(column), threshold, predicate);
    }
    int64_t SumAboveByName(const wxString& column, int32_t threshold, const RowPredicate& predicate = {}) const
    {
        return SumAbove(GetIndexColumn(column), threshold, predicate);
    }
    double AverageAboveByName(const wxString& column, int32_t threshold, const RowPredicate& predicate = {}) const
    {
        return AverageAbove(GetIndexColumn(column), threshold, predicate);
    }
    double StdDevAboveByName(const wxString& column, int32_t threshold, const RowPredicate& predicate = {}) const
    {
        return StdDevAbove(GetIndexColumn(column), threshold, predicate);
    }
    int32_t MaxAboveByName(const wxString& column, int32_t threshold, const RowPredicate& predicate = {}) const
    {
        return MaxAbove(GetIndexColumn(column), threshold, predicate);
    }
    int32_t MinAboveByName(const wxString& column, int32_t threshold, const RowPredicate& predicate = {}) const
    {
        return MinAbove(GetIndexColumn(column), threshold, predicate);
    }
    // The largest or smallest long value among the non-null cells; the
    // default for a column outside the table, no rows or only nulls.
    int32_t GetColumnMax(int column, int32_t def) const;
    int32_t GetColumnMin(int column, int32_t def) const;
    int32_t GetColumnMaxByName(const wxString& column, int32_t def) const { return GetColumnMax(GetIndexColumn(column), def); }
    int32_t GetColumnMinByName(const wxString& column, int32_t def) const { return GetColumnMin(GetIndexColumn(column), def); }

    // ---------------------------------------------------------------- ranking
    // (sqlTableRank.cpp) Ranks written into a rank column (1 = first; null:
    // unranked) from key columns, overall or within groups of rows whose
    // group cells are equal. Keys compare as their canonical texts do:
    // integers and ranks by number, decimals larger first, times by the
    // order of times and statuses, inverse times by theirs, every other type
    // as case-sensitive text. A key is null-like, so that its row is
    // unranked, when its numeric cell is null or its time is a status or 0.

    // Key texts: lists of canonical texts, one per key column. Lists of
    // different lengths fail the consistency check.
    virtual bool IsNullText(int column, const wxString& text) const;
    // False for empty lists.
    virtual bool AnyNullText(const sqlIndexArray& columns, const wxArrayString& texts) const;
    // The columns whose null-ok flag is 1 are skipped.
    virtual bool AnyNullTextExcept(const sqlIndexArray& columns, const sqlIndexArray& nullOk,
                                   const wxArrayString& texts) const;
    // Negative when a ranks before b; null-like texts rank first.
    virtual int CompareText(int column, const wxString& a, const wxString& b) const;
    // Lists of different lengths: the length of a minus that of b.
    virtual int CompareTexts(const sqlIndexArray& columns, const wxArrayString& a, const wxArrayString& b) const;
    virtual void GetRowTexts(const sqlRow& row, const sqlIndexArray& columns, wxArrayString& texts) const;
    virtual void GetRowTextsAt(int row, const sqlIndexArray& columns, wxArrayString& texts) const;
    // Loads each cell from its text; false when the lists differ in length.
    virtual bool SetRowTexts(int row, const sqlIndexArray& columns, const wxArrayString& texts);

    // Full ranking: the rows are sorted by the keys (nulls last), then equal
    // keys share the rank of the first of them and the next key takes its
    // position (1, 2, 2, 4); unranked rows still occupy their positions;
    // null-like keys of NULL_OK columns are ranked. A rank column outside
    // the table fails the consistency check and nothing happens.
    void SetRanking(const wxString& rankColumn, const wxString& order, const wxString& groups = wxString());
    void RankRows(int rankColumn, const sqlIndexArray& columns, const sqlIndexArray& ascending,
                  const sqlIndexArray& nullOk);
    void RankRowsByColumn(int rankColumn, int column);
    // Sorted by the groups first; positions count from 1 in each group.
    // With `unrankedTakePlaces` false an unranked row takes no position
    // from the ranked rows sorted after it (a null second key, a time of
    // 1 ms among the times): the ranks of results lists, which agree with
    // the incremental updates below.
    void RankRowsInGroups(int rankColumn, const sqlIndexArray& columns, const sqlIndexArray& ascending,
                          const sqlIndexArray& nullOk, const sqlIndexArray& groups, bool unrankedTakePlaces = true);
    // Only the rows for which the column-form expression holds are counted
    // and ranked (every row when it is empty or does not compile); the
    // others keep their rank cell. With keepOrder the rows return to their
    // order afterwards.
    void RankRowsWhere(const wxString& rankColumn, const wxString& order, bool keepOrder, const wxString& expression);
    void RankRowsWhere(int rankColumn, const wxString& order, bool keepOrder, const wxString& expression);

    // Incremental ranking, for one row whose key changes: the withdraw step
    // takes the old key out (rows ranked behind it move up by one), the
    // insert step stores the new key, moves the rows behind it down by one
    // and ranks the row after the rows ahead of it, or makes it unranked.
    // Only the rows of the row's group take part; stored ranks are trusted
    // and the rows keep their order.
    void UpdateRank(int row, const sqlIndexArray& keys, int rankColumn, const wxArrayString& oldTexts,
                    const wxArrayString& newTexts, const sqlIndexArray& groups);
    void WithdrawRank(int row, const sqlIndexArray& keys, int rankColumn, const wxArrayString& oldTexts,
                      const sqlIndexArray& groups);
    void InsertRank(int row, const sqlIndexArray& keys, int rankColumn, const wxArrayString& newTexts,
                    const sqlIndexArray& groups);
    // Key and group columns as comma-separated names; with one key column
    // the texts are taken whole, with several they are cut at "|".
    void UpdateRankByName(int row, const wxString& keys, const wxString& rankColumn, const wxString& oldText,
                          const wxString& newText, const wxString& groups = wxString());
    void WithdrawRankByName(int row, const wxString& keys, const wxString& rankColumn, const wxString& oldText,
                            const wxString& groups = wxString());
    void InsertRankByName(int row, const wxString& keys, const wxString& rankColumn, const wxString& newText,
                          const wxString& groups = wxString());
    void UpdateRankText(int row, int key, int rankColumn, const wxString& oldText, const wxString& newText,
                        const sqlIndexArray& groups);
    void WithdrawRankText(int row, int key, int rankColumn, const wxString& oldText, const sqlIndexArray& groups);
    void InsertRankText(int row, int key, int rankColumn, const wxString& newText, const sqlIndexArray& groups);
    // Integer keys (times): 0 or below is unranked; an inverse-time column
    // ranks larger values first.
    void UpdateRankLong(int row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                        const sqlIndexArray& groups = {});
    void UpdateRankLong(sqlRow* row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                        const sqlIndexArray& groups = {});
    void UpdateRankLongByName(int row, const wxString& key, const wxString& rankColumn, int32_t oldValue,
                              int32_t newValue, const wxString& groups = wxString());
    void UpdateRankLongByName(sqlRow* row, const wxString& key, const wxString& rankColumn, int32_t oldValue,
                              int32_t newValue, const wxString& groups = wxString());
    void WithdrawRankLong(sqlRow* row, int key, int rankColumn, int32_t oldValue, const sqlIndexArray& groups = {});
    void InsertRankLong(sqlRow* row, int key, int rankColumn, int32_t newValue, const sqlIndexArray& groups = {});
    // The rows that share the row's group cells, the row excepted (every
    // other row without groups), into `mates`: found once, they serve the
    // updates of several rank columns of that group (UpdateRankLongAmong),
    // which then test no group cell per row.
    void GetGroupMates(const sqlRow* row, const sqlIndexArray& groups, sqlRowArray& mates) const;
    void UpdateRankLongAmong(sqlRow* row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                             const sqlRowArray& mates);
    // UpdateRankLong for a time column, where a value below 2 ms (a status,
    // no time) leaves the row unranked, through the table's rank index: per
    // key column and group, the ranked rows sorted by time, kept between
    // calls. The work is a binary search and the rows whose rank changes.
    // The index follows rows joining or leaving the table and every other
    // ranking of it (which rebuild it on next use; an incremental update
    // without index rebuilds only its key columns' parts), and the old value
    // of the row (a value other than the one it holds rebuilds that column's
    // part); a time written into other rows without any ranking leaves ranks
    // and index stale alike until the table is ranked again. An inverse-time
    // column goes without index.
    void UpdateRankTime(sqlRow* row, int key, int rankColumn, int32_t oldValue, int32_t newValue,
                        const sqlIndexArray& groups = {});
    // How many times the rank index or one of its parts was made from the
    // cells: it stays the same while updates find the index they left.
    uint64_t GetRankIndexBuilds() const { return m_rankIndexBuilds; }
    void WithdrawRankLongByName(sqlRow* row, const wxString& key, const wxString& rankColumn, int32_t oldValue,
                                const wxString& groups = wxString());
    void InsertRankLongByName(sqlRow* row, const wxString& key, const wxString& rankColumn, int32_t newValue,
                              const wxString& groups = wxString());
    // Decimal keys (points, marks): the larger value first; -1 or below is
    // unranked.
    void UpdateRankDouble(sqlRow* row, int key, int rankColumn, double oldValue, double newValue,
                          const sqlIndexArray& groups = {});
    void UpdateRankDoubleByName(sqlRow* row, const wxString& key, const wxString& rankColumn, double oldValue,
                                double newValue, const wxString& groups = wxString());
    void WithdrawRankDouble(sqlRow* row, int key, int rankColumn, double oldValue, const sqlIndexArray& groups = {});
    void InsertRankDouble(sqlRow* row, int key, int rankColumn, double newValue, const sqlIndexArray& groups = {});
    void WithdrawRankDoubleByName(sqlRow* row, const wxString& key, const wxString& rankColumn, double oldValue,
                                  const wxString& groups = wxString());
    void InsertRankDoubleByName(sqlRow* row, const wxString& key, const wxString& rankColumn, double newValue,
                                const wxString& groups = wxString());

    // ---------------------------------------------------------------- judges' marks
    // (sqlTableMarks.cpp) A judged table carries, for judges n = 1, 2 ...,
    // the columns "Note"n (mark; -1 or below: none), "Clt"n (rank of the
    // mark), "Note_ordre"n (ranking-status order of the mark), and "Pts"
    // (total), "Clt" (rank of the total), "Pts_ordre" and "PtsClt" (the total
    // used for ranking, null without a valid total). A missing column reads
    // as the default and is not written.

    // "Pts" = the sum of the marks, or the first missing mark (-1 or below).
    void SumMarks(sqlRow* row, int judges);
    int SumMarksAll(int judges);
    // The status orders of the marks and the total, and "PtsClt".
    void ComputeMarkTotals(sqlRow* row, int judges);
    int ComputeMarkTotalsAll(int judges);
    // Stores judge `judge`'s new mark, re-ranks that judge's marks and the
    // totals (larger first); false when the mark is unchanged or no row.
    bool SetMark(sqlRow* row, double mark, long judge, int judges);

private:
    friend class sqlMatrix;

    // (sqlTableFilter.cpp) The rows `selected` keeps, copied into the target
    // (see CopyWhere).
    template <typename Select>
    sqlTable* CopySelected(sqlTable* target, Select&& selected);

    sqlCell* CellAt(int column, int row) const;
    sqlData* RowData(const sqlRow* row, int column) const;
    // (sqlTableOrder.cpp) SortRows, which also tells, for each row of the new
    // order, whether its first `leading` keys are certainly equal to the
    // previous row's: `same[i]` true means equal, false means "compare them".
    // `same` is left empty when the sort could not tell.
    void SortRowsMarking(const sqlIndexArray& columns, const sqlIndexArray& ascending, bool nullsLast,
                         size_t leading, std::vector<uint8_t>& same);
    // Takes rows out of every row map, before they leave the table.
    void LeaveRowMaps(sqlRow* const* rows, size_t count);
    // After a change of the column layout: newIndex[old] is the new index of
    // each former column, -1 for a removed one. Keys, the visible list and
    // the row maps follow their columns; a foreign key over a removed column
    // goes; a row map over one is rebuilt over its remaining columns.
    void RemapColumns(const std::vector<int>& newIndex);
    // Rebuilds the row maps over the column.
    void RebuildMapsOver(int column);
    // A key record over the first `count` key columns, set from texts.
    sqlRecord* MakeKeyRecord(const wxString* texts, int count) const;
    // A key record over every key column with the record's key values.
    sqlRecord* MakeKeyRecordFrom(const sqlRecord& record) const;
    // Builds a key record from key texts and hands it to `use`; `refused`
    // (with an assertion) when the table has fewer key columns.
    template <typename Result, typename Use>
    Result WithKeyTexts(std::initializer_list<wxString> texts, Result refused, Use&& use) const;
    int NewRowId() { return ++m_rowCounter; }
    // A new row from a record (the list's spare row when it has one that
    // fits, see sqlMatrix::BeginRefill).
    sqlRow* NewRowFrom(const sqlRecord& record);
    // Copies of rows (their cells, states, step counters and marks) for
    // this table, each in one block of memory shared with the others through
    // slabs: with `keepIds` each copy keeps its row's id, else it takes a new
    // one. A row narrower than the table gets null values of the columns'
    // kinds for the cells it lacks, so that columns added to a table before
    // its rows are copied in cost nothing per cell.
    sqlRowArray NewRowCopies(const sqlRow* const* rows, size_t count, bool keepIds);
    template <typename Key, typename After>
    int HalvingSearch(Key&& equal, After&& keyAfter) const;

    wxString m_name;
    wxString m_origin;
    int m_rowCounter = 0;
    sqlRecord* m_columns;
    sqlMatrix* m_matrix;
    sqlGroupByIndex m_groupBys;
    sqlForeignKeyArray m_foreignKeys;
    sqlIndexArray m_primary;
    sqlIndexArray m_visible;
    sqlArrayRowMap m_rowMaps;
    sqlCellSizeArray m_cellSizes;
    wxObject* m_derived = nullptr;
    // (sqlTableRankIndex.cpp) UpdateRankTime's index, made on first use.
    sqlTableRankIndex* m_rankIndex = nullptr;
    uint64_t m_rankIndexBuilds = 0;
    void DropRankIndex();
    // The index's parts of these key columns go: their times were moved
    // without it.
    void ForgetRankTimes(const sqlIndexArray& keys);

    wxDECLARE_DYNAMIC_CLASS(sqlTable);
};
