// The grid layout of templates. A matrix divides a rectangle into columns and
// rows whose sizes mix fixed amounts, shares of the space left over and sizes
// measured from the content ("auto"); each of its cells holds one object (a
// window, a page object or a nested matrix), spans a range of rows and
// columns and carries four paddings.
//
// A matrix never sizes an object itself: it computes one rectangle per cell
// and hands it to its template's SetObjectRect, and asks the template for the
// best size of an object to measure an auto track. It has no unit of its own
// (pixels for windows, tenths of a millimetre for pages).
//
// Out-of-range indices never reach the track lists: a cell's start outside
// the matrix becomes 0 and its end is clamped to the last track (both with a
// report); cells that deletions leave beyond the end are clamped too.
#pragma once

#include <algorithm>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include "advTemplateWatch.h"
#include "advTools.h"

struct lua_State;
class advTemplateConsole;
class advTemplateMatrix;

// An ordered list of pointers. RemoveAt takes entries out without deleting
// what they point to; an index at or past the end removes nothing and is
// reported.
template <typename T>
class advTemplatePointerArray : public std::vector<T*>
{
public:
    void RemoveAt(size_t index, size_t count = 1)
    {
        if (!advTools::Assert(index < this->size()))
            return;
        const size_t last = std::min(this->size(), index + count);
        this->erase(this->begin() + static_cast<std::ptrdiff_t>(index),
                    this->begin() + static_cast<std::ptrdiff_t>(last));
    }
    // Deletes every entry and empties the list.
    void DeleteAll()
    {
        std::vector<T*> entries;
        entries.swap(*this);
        for (T* entry : entries)
            delete entry;
    }
};

// The size of one column, row or padding.
class advTemplateSize : public wxObject
{
public:
    // constant -1 is "auto" (measured at the first resolution); a negative
    // proportion takes all of the free space.
    explicit advTemplateSize(int constant = 0, int proportion = 0) : m_constant(constant), m_proportion(proportion) {}
    advTemplateSize(const advTemplateSize& other) = default;
    advTemplateSize& operator=(const advTemplateSize& other) = default;

    int GetConstant() const { return m_constant; }
    int GetProportion() const { return m_proportion; }
    int GetComputed() const { return m_computed; }
    void SetConstant(int constant) { m_constant = constant; }
    void SetProportion(int proportion) { m_proportion = proportion; }
    void SetComputed(int computed) { m_computed = computed; }
    bool IsAuto() const { return m_constant == -1; }

    // Constants and proportions added (to total a list of tracks).
    advTemplateSize& operator+=(const advTemplateSize& other);
    advTemplateSize operator+(const advTemplateSize& other) const { return advTemplateSize(*this) += other; }

    // Stores the size written in a template (advTemplateConsole::ParseSize).
    void Parse(const wxString& text);
    // The share of `free` for a total proportion, stored as computed.
    int Compute(int free, int totalProportion);

private:
    int m_constant = 0;
    int m_proportion = 0;
    int m_computed = -1;
};

using advTemplateSizeArray = advTemplatePointerArray<advTemplateSize>;

class advTemplateCell : public wxObject
{
public:
    // A negative end takes the start; paddings get the constant `padding`.
    advTemplateCell(wxObject* object, int rowStart, int colStart, int rowEnd, int colEnd, int padding);
    ~advTemplateCell() override;
    advTemplateCell(const advTemplateCell&) = delete;
    advTemplateCell& operator=(const advTemplateCell&) = delete;

    // The placed object; null for an empty cell or once a window it held
    // was destroyed.
    wxObject* GetObject() const { return m_object; }
    void SetObject(wxObject* object);
    bool Contains(int row, int column) const;

    int GetRowStart() const { return m_rowStart; }
    int GetRowEnd() const { return m_rowEnd; }
    int GetColStart() const { return m_colStart; }
    int GetColEnd() const { return m_colEnd; }
    void SetRows(int start, int end) { m_rowStart = start; m_rowEnd = end; }
    void SetColumns(int start, int end) { m_colStart = start; m_colEnd = end; }
    // The matrix whose cell this is.
    advTemplateMatrix* GetMatrix() const { return m_matrix; }

    advTemplateSize& GetPaddingLeft() { return m_paddingLeft; }
    advTemplateSize& GetPaddingRight() { return m_paddingRight; }
    advTemplateSize& GetPaddingTop() { return m_paddingTop; }
    advTemplateSize& GetPaddingBottom() { return m_paddingBottom; }

    // The table at the index: "left", "right", "top" and "bottom" set their
    // padding from a size text; false, with a report, for no table.
    bool SetPadding(lua_State* state, int index);
    // For each element 1..n of the array at the index holding a table under
    // `key`, SetPadding with it (a later element overrides an earlier one).
    bool SetPaddingFromList(lua_State* state, int index, const char* key);

private:
    friend class advTemplateMatrix;

    wxObject* m_object = nullptr;
    advTemplateWatch m_watch; // forgets a destroyed window
    advTemplateMatrix* m_matrix = nullptr;
    int m_rowStart = 0, m_rowEnd = 0, m_colStart = 0, m_colEnd = 0;
    advTemplateSize m_paddingLeft, m_paddingRight, m_paddingTop, m_paddingBottom;
};

using advTemplateCellArray = advTemplatePointerArray<advTemplateCell>;

class advTemplateMatrix : public wxObject
{
public:
    // A matrix without owner is never laid out.
    advTemplateMatrix();
    advTemplateMatrix(advTemplateConsole* owner, const wxString& name, const wxString& group);
    ~advTemplateMatrix() override;
    advTemplateMatrix(const advTemplateMatrix&) = delete;
    advTemplateMatrix& operator=(const advTemplateMatrix&) = delete;

    // The live matrix at that address, null for anything else (light user
    // data from scripts may outlive the matrix or hold another object).
    static advTemplateMatrix* FromPointer(const void* pointer);

    const wxString& GetName() const { return m_name; }
    const wxString& GetGroup() const { return m_group; }
    advTemplateConsole* GetOwner() const { return m_owner; }
    advTemplateCell* GetParentCell() const { return m_parentCell; }
    void SetParentCell(advTemplateCell* cell) { m_parentCell = cell; }
    void SetFitInside(bool fit) { m_fitInside = fit; }
    bool IsFitInside() const { return m_fitInside; }
    const wxRect& GetRect() const { return m_rect; }

    // ---------------------------------------------------------------- tracks
    size_t GetColumnCount() const { return m_columns.size(); }
    size_t GetRowCount() const { return m_rows.size(); }
    advTemplateSizeArray& GetColumns() { return m_columns; }
    advTemplateSizeArray& GetRows() { return m_rows; }
    void AddRows(int constant, int proportion, int count);
    void AddColumns(int constant, int proportion, int count);
    // One track per ','-separated size text.
    void AddSizes(const wxString& list, bool rows);
    // (-1, -1) inside the tracks splits the track at the index in two halves;
    // otherwise a new track (an index outside the tracks appends (0, 1)).
    void InsertColumn(int index, int constant, int proportion);
    void InsertRow(int index, int constant, int proportion);
    // Never deletes the last track.
    void DeleteColumn(int index);
    void DeleteRow(int index);

    // ---------------------------------------------------------------- cells
    advTemplateCellArray& GetCells() { return m_cells; }
    advTemplateCell* AddCellAt(wxObject* object, int rowStart, int colStart, int rowEnd, int colEnd, int padding);
    // A reference such as "B3" or "A1..C3" (case-insensitive); a reference
    // that does not parse or whose first cell is outside the matrix is
    // refused (null).
    advTemplateCell* AddCellText(wxObject* object, const wxString& reference);
    advTemplateCell* FindCell(wxObject* object);
    advTemplateMatrix* FindMatrixOfObject(wxObject* object);
    int IndexOfCell(const advTemplateCell* cell) const;
    int IndexOfObject(const wxObject* object) const;
    // Deletes the first cell holding the object (not the object).
    bool RemoveObject(wxObject* object);
    // The windows of the cells, nested matrices included, get the parent;
    // the number moved.
    int Reparent(wxObject* window);
    void Clear();
    void ClearCellsAndRows();

    // ---------------------------------------------------------------- layout
    // Stores the rectangle and lays out when it changed or `force`.
    void SetRect(const wxRect& rect, bool force);
    void Layout();
    // One less than the computed total in each direction; 0 without tracks.
    wxSize GetContentSize() const;
    // Measures the auto tracks once (their mark is then gone).
    void ResolveAutoSizes();
    int ColumnLeft(int index) const;
    int ColumnRight(int index) const;
    int ColumnWidth(int index) const;
    int RowTop(int index) const;
    int RowBottom(int index) const;
    int RowHeight(int index) const;
    void MoveColumnBorder(int index, int delta);
    void MoveRowBorder(int index, int delta);
    // Turns the computed sizes into the stored ones.
    void FreezeSizes();

private:
    void InsertTrack(advTemplateSizeArray& tracks, bool rows, int index, int constant, int proportion);
    void DeleteTrack(advTemplateSizeArray& tracks, bool rows, int index);
    void MeasureTrack(size_t index, bool rows);
    // Deletes a cell taken out of `m_cells`; a nested matrix it held becomes
    // top-level.
    void DeleteCell(advTemplateCell* cell);
    void DeleteCells();
    // Takes the cell out and deletes it (a nested matrix going away).
    void DetachCell(advTemplateCell* cell);

    advTemplateConsole* m_owner = nullptr;
    advTemplateCell* m_parentCell = nullptr;
    wxString m_name;
    wxString m_group;
    wxRect m_rect{0, 0, 0, 0};
    bool m_fitInside = true;
    advTemplateSizeArray m_columns;
    advTemplateSizeArray m_rows;
    advTemplateCellArray m_cells;

    wxDECLARE_DYNAMIC_CLASS(advTemplateMatrix);
};

using advTemplateMatrixArray = advTemplatePointerArray<advTemplateMatrix>;
