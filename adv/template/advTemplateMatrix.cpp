/*
 * Lays out objects on a grid: size texts and cell references become tracks and cells, tracks are
 * turned into pixel offsets, and a rectangle for each occupied cell goes to the owning console. A
 * track or padding holds a constant and a proportion; the constants are taken out of the matrix
 * rectangle first and the proportions share what is left. Cells hold objects by pointer, and a
 * nested matrix also points back at the cell it sits in, so both ends are kept in step. Auto
 * tracks need ResolveAutoSizes before the Layout that counts, and positions can be queried only
 * after a Layout.
 */
#include "advTemplateMatrix.h"

#include <cstdint>

#include <lua.hpp>

#include "advTemplateConsole.h"
#include "advLiveSet.h"
#include "advString.h"
#include "advTemplateWindows.h"
#include "advTools.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaTools.h"

wxIMPLEMENT_DYNAMIC_CLASS(advTemplateMatrix, wxObject);

namespace
{
// ---------------------------------------------------------------- cell references
// Column letters then a row number from 1 ("B3", "aa12"), or two of them
// joined by "..".

bool ParseCellReference(const wxString& text, int& row, int& column)
{
    // Both results start at zero and are set together only at the end, so a failed parse leaves 0,
    // 0. "B3" gives row 2, column 1.
    row = column = 0;
    size_t letters = 0;
    // Every character above '9' counts as a letter here; the loop below then refuses the ones
    // outside a to z.
    while (letters < text.length() && text[letters] > '9')
        ++letters;
    if (letters == 0)
        return advTools::Assert(false);
    int64_t value = 0;
    // Each letter but the last counts from 1 and is multiplied by 26, the last counts from 0. "ab"
    // runs (0 + 1) * 26 = 26, then 26 + 1 = 27. The 64-bit value is checked after each letter, so
    // a long run of letters is refused before it can overflow.
    for (size_t i = 0; i < letters; ++i)
    {
        const wxUniChar c = wxTolower(text[i]);
        if (c < 'a' || c > 'z')
            return advTools::Assert(false);
        // Spreadsheet columns: a = 0 ... z = 25, aa = 26.
        value = i + 1 < letters ? (value + (c - 'a' + 1)) * 26 : value + (c - 'a');
        if (value > INT32_MAX)
            return advTools::Assert(false);
    }
    int64_t number = 0;
    // Digits stop being read once the number passes the int range, which keeps the 64-bit sum from
    // overflowing; the test below then refuses it, along with row 0 and a missing number.
    for (size_t i = letters; i < text.length() && text[i] >= '0' && text[i] <= '9' && number <= INT32_MAX; ++i)
        number = number * 10 + (text[i] - '0');
    if (number < 1 || number > INT32_MAX)
        return advTools::Assert(false);
    row = static_cast<int>(number - 1);
    column = static_cast<int>(value);
    return true;
}

// "A1..C3" gives rows 0 to 2 and columns 0 to 2; a single reference becomes a range whose end
// equals its start. The order of the two corners is not checked here.
bool ParseCellRange(const wxString& text, int& row1, int& column1, int& row2, int& column2)
{
    const int dots = text.Find("..");
    bool ok = false;
    if (dots == wxNOT_FOUND)
    {
        ok = ParseCellReference(text, row1, column1);
        row2 = row1;
        column2 = column1;
    }
    else
        ok = ParseCellReference(text.Left(static_cast<size_t>(dots)), row1, column1) &&
             ParseCellReference(text.Mid(static_cast<size_t>(dots) + 2), row2, column2);
    // The first corner may have parsed before the second one failed, so all four are reset and no
    // half range gets out.
    if (!ok)
        row1 = column1 = row2 = column2 = 0;
    return ok;
}

// Leading integer of a text (an optional '-', then digits).
bool ParseInteger(const wxString& text, long& value)
{
    // ToLong succeeds only when the whole text is a number, so "1.5" in front of a unit is
    // refused, not cut to 1.
    return !text.empty() && text.ToLong(&value);
}

// A decimal number x 100, truncated toward zero, computed on the digits so
// that "1.15" gives 115 exactly.
bool ParseHundredths(const wxString& text, long& value)
{
    // The sign comes off first and is applied to the finished sum: in "-0.5" the whole part is 0
    // and could not carry it.
    wxString digits = text;
    const bool negative = digits.StartsWith("-");
    if (negative || digits.StartsWith("+"))
        digits = digits.Mid(1);
    digits.Replace(",", ".");
    const int point = digits.Find('.');
    const wxString whole = point == wxNOT_FOUND ? digits : digits.Left(static_cast<size_t>(point));
    wxString fraction = point == wxNOT_FOUND ? wxString() : digits.Mid(static_cast<size_t>(point) + 1);
    // Either side of the point may be empty, but not both. Seven whole digits give at most
    // 999999999 after the multiplication, which fits a 32-bit long. A second point ends up in the
    // fraction and is refused there.
    if ((!whole.empty() && !advString::IsInteger(whole, false)) || (!fraction.empty() && !advString::IsInteger(fraction, false)) ||
        (whole.empty() && fraction.empty()) || whole.length() > 7)
        return false;
    // Padding then cutting gives exactly two digits: "5" becomes "50", so "1,5" is 150, and "159"
    // becomes "15", so "1.159" is 115.
    fraction = (fraction + "00").Left(2);
    long units = 0, hundredths = 0;
    if (!whole.empty())
        whole.ToLong(&units);
    fraction.ToLong(&hundredths);
    value = (units * 100 + hundredths) * (negative ? -1 : 1);
    return true;
}

// Adds `count` tracks of that size after the existing ones.
void AppendTracks(advTemplateMatrix& matrix, bool rows, int constant, int proportion, int count)
{
    // The count is read again on each turn because the insertion before it has added a track.
    for (int i = 0; i < count; ++i)
    {
        if (rows)
            matrix.InsertRow(static_cast<int>(matrix.GetRowCount()), constant, proportion);
        else
            matrix.InsertColumn(static_cast<int>(matrix.GetColumnCount()), constant, proportion);
    }
}

// Needs `last` to be 0 or more: callers make sure that at least one track exists before they clamp
// an index.
int Clamp(int value, int last)
{
    return value < 0 ? 0 : (value > last ? last : value);
}
} // namespace

// ================================================================ size

void advTemplateConsole::ParseSize(const wxString& text, int& constant, int& proportion)
{
    constant = proportion = 0;
    if (text.empty())
        return;
    wxArrayString terms;
    advString::Split(terms, text, '+', advString::TRIM_BOTH);
    // Terms set their part and do not add to it, so of two constants the last one stays. "5c+1p"
    // gives constant 5 and proportion 1, "2cm" gives constant 200, and "auto" marks the size with
    // constant -1. A bare "-7" is the constant 7, whereas "-7c" keeps its sign.
    for (wxString term : terms)
    {
        term.MakeLower();
        long value = 0;
        if (term == "auto")
            constant = -1;
        else if (advString::IsInteger(term, false) && term.ToLong(&value) && value <= INT32_MAX)
            proportion = static_cast<int>(value);
        else if (term.StartsWith("-") && advString::IsInteger(term.Mid(1), false) && term.Mid(1).ToLong(&value) && value <= INT32_MAX)
            constant = static_cast<int>(value);
        else if (term.EndsWith("c") && ParseInteger(term.Left(term.length() - 1), value))
            constant = static_cast<int>(value);
        else if (term.EndsWith("px") && ParseInteger(term.Left(term.length() - 2), value))
            constant = static_cast<int>(value);
        else if (term.EndsWith("cm") && ParseHundredths(term.Left(term.length() - 2), value))
            constant = static_cast<int>(value);
        else if (term.EndsWith("p") && ParseInteger(term.Left(term.length() - 1), value))
            proportion = static_cast<int>(value);
        else
            advTools::Assert(false);
    }
}

// Only the two inputs add up; the computed size keeps its old value until the next Compute.
advTemplateSize& advTemplateSize::operator+=(const advTemplateSize& other)
{
    m_constant += other.m_constant;
    m_proportion += other.m_proportion;
    return *this;
}

void advTemplateSize::Parse(const wxString& text)
{
    advTemplateConsole::ParseSize(text, m_constant, m_proportion);
}

// `free` is what the constants leave over, and the constant is added on top of the share. With 300
// free, a size of constant 10 and proportion 1 out of 3 gets 300 * 1 / 3 + 10 = 110. A negative
// proportion takes the whole free space, and without any proportion in the tracks only the
// constant counts. The product is 64-bit because a frozen proportion can be as large as a pixel
// size.
int advTemplateSize::Compute(int free, int totalProportion)
{
    if (m_proportion < 0)
        m_computed = free;
    else if (totalProportion <= 0)
        m_computed = m_constant;
    else
        m_computed = static_cast<int>(static_cast<int64_t>(free) * m_proportion / totalProportion) + m_constant;
    return m_computed;
}

// ================================================================ cell

advTemplateCell::advTemplateCell(wxObject* object, int rowStart, int colStart, int rowEnd, int colEnd, int padding)
    : m_rowStart(rowStart), m_rowEnd(rowEnd < 0 ? rowStart : rowEnd), m_colStart(colStart),
      m_colEnd(colEnd < 0 ? colStart : colEnd), m_paddingLeft(padding, 0), m_paddingRight(padding, 0),
      m_paddingTop(padding, 0), m_paddingBottom(padding, 0)
{
    // A negative end has already become the start by now, so a caller giving only a start gets a
    // one-track cell.
    advTools::Assert(m_rowStart >= 0 && m_colStart >= 0 && m_rowEnd >= m_rowStart && m_colEnd >= m_colStart);
    SetObject(object);
}

advTemplateCell::~advTemplateCell() = default;

// The watch's callback clears the pointer, so code walking the cells must expect a cell without an
// object.
void advTemplateCell::SetObject(wxObject* object)
{
    m_object = object;
    m_watch.Start(object, [this]() { m_object = nullptr; });
}

bool advTemplateCell::Contains(int row, int column) const
{
    return m_rowStart <= row && row <= m_rowEnd && m_colStart <= column && column <= m_colEnd;
}

// Sides whose key is absent keep their padding, so several tables can be applied one over the
// other. A key that is present replaces both the constant and the proportion of its side.
bool advTemplateCell::SetPadding(lua_State* state, int index)
{
    if (!advTools::Assert(state && lua_type(state, index) == LUA_TTABLE) || !lua_checkstack(state, 2))
        return false;
    luaStackGuard guard(state);
    // The index is made absolute before anything is pushed; a relative one such as -1 would point
    // at the key after the push.
    index = lua_absindex(state, index);
    const std::pair<const char*, advTemplateSize*> sides[] = {
        {"left", &m_paddingLeft}, {"right", &m_paddingRight}, {"top", &m_paddingTop}, {"bottom", &m_paddingBottom}};
    for (const auto& [key, size] : sides)
    {
        lua_pushstring(state, key);
        // The raw read takes the key off the stack and leaves the value, nil included, so one pop
        // per turn balances it.
        if (lua_rawget(state, index) != LUA_TNIL)
            size->Parse(luaTools::GetArgString(state, -1, wxString()));
        lua_pop(state, 1);
    }
    return true;
}

bool advTemplateCell::SetPaddingFromList(lua_State* state, int index, const char* key)
{
    return luaTools::ForEachItemTable(state, index, key, [&](int table) { SetPadding(state, table); });
}

// ================================================================ matrix

advTemplateMatrix::advTemplateMatrix()
{
    advLiveSet<advTemplateMatrix>::Add(this);
}

advTemplateMatrix::advTemplateMatrix(advTemplateConsole* owner, const wxString& name, const wxString& group)
    : m_owner(owner), m_name(name), m_group(group)
{
    advLiveSet<advTemplateMatrix>::Add(this);
}

// The order matters. Once this matrix has left the live set, DeleteCell no longer recognises it as
// the nested object and does not write to it while the parent drops the cell. DetachCell deletes
// that cell, hence the pointer is cleared straight after. Matrices nested in this one are unlinked
// from their cells, not deleted.
advTemplateMatrix::~advTemplateMatrix()
{
    advLiveSet<advTemplateMatrix>::Remove(this);
    // A nested matrix going away takes its cell out of the parent, which
    // would otherwise lay out a deleted object.
    if (m_parentCell && m_parentCell->m_matrix && FromPointer(m_parentCell->m_matrix))
        m_parentCell->m_matrix->DetachCell(m_parentCell);
    m_parentCell = nullptr;
    DeleteCells();
    m_columns.DeleteAll();
    m_rows.DeleteAll();
}

// Also serves as the test for whether the object of a cell is a nested matrix: windows and page
// objects are not in the live set and give null.
advTemplateMatrix* advTemplateMatrix::FromPointer(const void* pointer)
{
    return advLiveSet<advTemplateMatrix>::Find(pointer);
}

// ---------------------------------------------------------------- tracks

void advTemplateMatrix::AddRows(int constant, int proportion, int count)
{
    AppendTracks(*this, true, constant, proportion, count);
}

void advTemplateMatrix::AddColumns(int constant, int proportion, int count)
{
    AppendTracks(*this, false, constant, proportion, count);
}

// Each comma-separated item makes one track: "5c,1" adds a track of constant 5, then one of
// proportion 1. An item with no valid term still adds a track, of size zero, so the tracks after
// it keep their index.
void advTemplateMatrix::AddSizes(const wxString& list, bool rows)
{
    wxArrayString items;
    advString::Split(items, list, ',', advString::TRIM_BOTH);
    for (const wxString& item : items)
    {
        int constant = 0, proportion = 0;
        advTemplateConsole::ParseSize(item, constant, proportion);
        AppendTracks(*this, rows, constant, proportion, 1);
    }
}

void advTemplateMatrix::InsertColumn(int index, int constant, int proportion)
{
    InsertTrack(m_columns, false, index, constant, proportion);
}

void advTemplateMatrix::InsertRow(int index, int constant, int proportion)
{
    InsertTrack(m_rows, true, index, constant, proportion);
}

// A constant and a proportion of -1 together ask for the track at `index` to be split in two; at
// the end there is nothing to split and the new track gets proportion 1. An index out of range
// appends. The matrix is laid out again at the end.
void advTemplateMatrix::InsertTrack(advTemplateSizeArray& tracks, bool rows, int index, int constant, int proportion)
{
    const int count = static_cast<int>(tracks.size());
    const bool splitAsked = constant == -1 && proportion == -1;
    const bool split = splitAsked && index >= 0 && index < count;
    if (index < 0 || index > count)
    {
        advTools::Assert(false);
        index = count;
    }
    auto* added = new advTemplateSize(constant, proportion);
    // Three tracks of proportion 1 become 2, 2, 2; splitting the first gives 1, 1, 2, 2, so each
    // of the others still has a third.
    if (split)
    {
        // Every share doubles, then the track gives half of itself away: the
        // other tracks keep their part of the free space.
        for (advTemplateSize* track : tracks)
            track->SetProportion(track->GetProportion() * 2);
        advTemplateSize* old = tracks[static_cast<size_t>(index)];
        added->SetConstant(old->GetConstant() / 2);
        added->SetProportion(old->GetProportion() / 2);
        // Subtracting what was given away, not halving again, keeps odd sizes whole: a constant of
        // 5 becomes 2 and 3.
        old->SetConstant(old->GetConstant() - added->GetConstant());
        old->SetProportion(old->GetProportion() - added->GetProportion());
    }
    else if (splitAsked)
    {
        added->SetConstant(0);
        added->SetProportion(1);
    }
    else if (!advTools::Assert(proportion >= 0))
        added->SetProportion(0);
    tracks.insert(tracks.begin() + index, added);

    // Cells at or after the new track move with their tracks; a cell of a
    // split track stays on its first half.
    for (advTemplateCell* cell : m_cells)
    {
        int start = rows ? cell->m_rowStart : cell->m_colStart;
        int end = rows ? cell->m_rowEnd : cell->m_colEnd;
        // Inserting at 1 moves a cell on 1..2 to 2..3 and widens one on 0..2 to 0..3. In a split
        // at 1, a cell on 1..1 stays put while one on 0..2 still widens.
        if (split ? start > index : start >= index)
            ++start;
        if (split ? end > index : end >= index)
            ++end;
        if (rows)
            cell->SetRows(start, end);
        else
            cell->SetColumns(start, end);
    }
    Layout();
}

void advTemplateMatrix::DeleteColumn(int index)
{
    DeleteTrack(m_columns, false, index);
}

void advTemplateMatrix::DeleteRow(int index)
{
    DeleteTrack(m_rows, true, index);
}

// The last remaining track cannot be deleted, which keeps a valid index for every cell; an index
// out of range does nothing.
void advTemplateMatrix::DeleteTrack(advTemplateSizeArray& tracks, bool rows, int index)
{
    const int count = static_cast<int>(tracks.size());
    if (index < 0 || index >= count || count < 2)
        return;
    delete tracks[static_cast<size_t>(index)];
    tracks.RemoveAt(static_cast<size_t>(index));
    // Spans shrink; a cell left past the last track is brought back onto it.
    const int last = count - 2;
    for (advTemplateCell* cell : m_cells)
    {
        // With three tracks and track 1 deleted, a cell on 0..2 shrinks to 0..1 and one on 1..1
        // keeps its index, so it now covers the former track 2. If track 2 goes instead, a cell on
        // 2..2 is clamped to 1..1.
        int start = rows ? cell->m_rowStart : cell->m_colStart;
        int end = rows ? cell->m_rowEnd : cell->m_colEnd;
        if (end > index)
            --end;
        if (start > index)
            --start;
        start = Clamp(start, last);
        end = std::max(start, Clamp(end, last));
        if (rows)
            cell->SetRows(start, end);
        else
            cell->SetColumns(start, end);
    }
    Layout();
}

// ---------------------------------------------------------------- cells

advTemplateCell* advTemplateMatrix::AddCellAt(wxObject* object, int rowStart, int colStart, int rowEnd, int colEnd,
                                              int padding)
{
    // A bad start falls back to 0 and a bad end to the last track; the only refusals are a matrix
    // without tracks and a matrix placed inside itself. Nothing is laid out here: the object gets
    // its rectangle at the next Layout.
    const int rows = static_cast<int>(m_rows.size());
    const int columns = static_cast<int>(m_columns.size());
    if (!advTools::Assert(rows > 0 && columns > 0))
        return nullptr;
    if (!advTools::Assert(rowStart >= 0 && rowStart < rows))
        rowStart = 0;
    if (!advTools::Assert(colStart >= 0 && colStart < columns))
        colStart = 0;
    // An end before the start, including the -1 of an end not given, collapses onto the start.
    rowEnd = std::max(rowEnd, rowStart);
    colEnd = std::max(colEnd, colStart);
    if (!advTools::Assert(rowEnd < rows))
        rowEnd = rows - 1;
    if (!advTools::Assert(colEnd < columns))
        colEnd = columns - 1;
    advTemplateMatrix* nested = FromPointer(object);
    if (nested)
    {
        // A matrix sits in one cell at most, and never inside itself.
        for (advTemplateMatrix* outer = this; outer; outer = outer->m_parentCell ? outer->m_parentCell->m_matrix : nullptr)
            if (!advTools::Assert(outer != nested))
                return nullptr;
        // The old cell must go before the new one is linked: deleting it clears the nested
        // matrix's parent pointer.
        if (nested->m_parentCell && nested->m_parentCell->m_matrix)
            nested->m_parentCell->m_matrix->DetachCell(nested->m_parentCell);
    }
    auto* cell = new advTemplateCell(object, rowStart, colStart, rowEnd, colEnd, padding);
    cell->m_matrix = this;
    m_cells.push_back(cell);
    if (nested)
        nested->SetParentCell(cell);
    return cell;
}

// "C3..A1" passes the check on its start and becomes the single cell C3, since AddCellAt raises an
// end that lies before the start.
advTemplateCell* advTemplateMatrix::AddCellText(wxObject* object, const wxString& reference)
{
    int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
    if (!ParseCellRange(reference, row1, column1, row2, column2))
        return nullptr;
    // A reference to a cell the matrix does not have is refused; an end past
    // the last track is clamped by AddCellAt.
    if (!advTools::Assert(row1 < static_cast<int>(m_rows.size()) && column1 < static_cast<int>(m_columns.size())))
        return nullptr;
    return AddCellAt(object, row1, column1, row2, column2, 0);
}

// Searches depth first, going into whatever matrix the owner reports for a cell's object. The cell
// found may therefore belong to a nested matrix, and callers must work on its GetMatrix, as
// RemoveObject does.
advTemplateCell* advTemplateMatrix::FindCell(wxObject* object)
{
    for (advTemplateCell* cell : m_cells)
    {
        if (cell->GetObject() == object)
            return cell;
        advTemplateMatrix* inner = m_owner && cell->GetObject() ? m_owner->GetContainerMatrix(cell->GetObject()) : nullptr;
        if (advTemplateCell* found = inner ? inner->FindCell(object) : nullptr)
            return found;
    }
    return nullptr;
}

advTemplateMatrix* advTemplateMatrix::FindMatrixOfObject(wxObject* object)
{
    advTemplateCell* cell = FindCell(object);
    return cell ? cell->GetMatrix() : nullptr;
}

int advTemplateMatrix::IndexOfCell(const advTemplateCell* cell) const
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i] == cell)
            return static_cast<int>(i);
    return -1;
}

// Looks at this matrix's own cells only, unlike FindCell.
int advTemplateMatrix::IndexOfObject(const wxObject* object) const
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i]->GetObject() == object)
            return static_cast<int>(i);
    return -1;
}

bool advTemplateMatrix::RemoveObject(wxObject* object)
{
    advTemplateCell* cell = FindCell(object);
    if (!cell)
        return false;
    cell->GetMatrix()->DetachCell(cell);
    return true;
}

// The cell is deleted, so the caller's pointer is dead afterwards. Its object stays alive, and the
// other cells are not laid out again.
void advTemplateMatrix::DetachCell(advTemplateCell* cell)
{
    const int index = IndexOfCell(cell);
    if (!advTools::Assert(index >= 0))
        return;
    m_cells.RemoveAt(static_cast<size_t>(index));
    DeleteCell(cell);
}

void advTemplateMatrix::DeleteCell(advTemplateCell* cell)
{
    advTemplateMatrix* nested = FromPointer(cell->GetObject());
    // The back pointer is cleared only if it still names this cell; a link to another cell is left
    // alone.
    if (nested && nested->GetParentCell() == cell)
        nested->SetParentCell(nullptr);
    delete cell;
}

void advTemplateMatrix::DeleteCells()
{
    // The list is emptied before the first cell is deleted, so nothing that reaches this matrix
    // meanwhile finds a deleted cell in it.
    advTemplateCellArray cells;
    cells.swap(m_cells);
    for (advTemplateCell* cell : cells)
        DeleteCell(cell);
}

// Returns how many windows were moved, those in nested matrices included; objects that are neither
// windows nor matrices are passed over.
int advTemplateMatrix::Reparent(wxObject* window)
{
    int moved = 0;
    for (advTemplateCell* cell : m_cells)
    {
        wxObject* object = cell->GetObject();
        if (advTemplateWindows::IsWindowObject(object))
            moved += advTemplateWindows::Get()->Reparent(object, window) ? 1 : 0;
        else if (advTemplateMatrix* nested = FromPointer(object))
            moved += nested->Reparent(window);
    }
    return moved;
}

void advTemplateMatrix::Clear()
{
    DeleteCells();
    m_columns.DeleteAll();
    m_rows.DeleteAll();
}

// The columns and the rectangle stay, so new rows can be filled under the same column layout.
void advTemplateMatrix::ClearCellsAndRows()
{
    DeleteCells();
    m_rows.DeleteAll();
}

// ---------------------------------------------------------------- layout

void advTemplateMatrix::SetRect(const wxRect& rect, bool force)
{
    if (!force && rect == m_rect)
        return;
    m_rect = rect;
    Layout();
}

namespace
{
struct Totals
{
    int constant = 0;
    int proportion = 0;
};

Totals Total(const advTemplateSizeArray& tracks)
{
    Totals totals;
    for (const advTemplateSize* track : tracks)
    {
        totals.constant += track->GetConstant();
        totals.proportion += track->GetProportion();
    }
    return totals;
}

// Computes every track and returns the offsets: starts[i] is the distance
// from the rectangle's edge to track i (starts[n] the full extent).
std::vector<int> ComputeTracks(advTemplateSizeArray& tracks, int extent, int& free, int& proportion)
{
    // In an extent of 300, a constant of 100 and proportions 1 and 3 leave 200 free, giving sizes
    // 100, 50, 150 and starts 0, 100, 150, 300. Constants larger than the extent leave 0 free and
    // the tracks run past it. Shares are truncated: three equal tracks in 100 get 33 each.
    const Totals totals = Total(tracks);
    free = std::max(0, extent - totals.constant);
    proportion = totals.proportion;
    std::vector<int> starts(tracks.size() + 1, 0);
    for (size_t i = 0; i < tracks.size(); ++i)
        starts[i + 1] = starts[i] + tracks[i]->Compute(free, proportion);
    return starts;
}
} // namespace

void advTemplateMatrix::Layout()
{
    // Without an owner there is nobody to place the objects, and with an empty rectangle the
    // computed sizes keep their previous values.
    if (m_rect.width <= 0 || m_rect.height <= 0 || !m_owner)
        return;
    int freeW = 0, columnProportion = 0, freeH = 0, rowProportion = 0;
    const std::vector<int> lefts = ComputeTracks(m_columns, m_rect.width, freeW, columnProportion);
    const std::vector<int> tops = ComputeTracks(m_rows, m_rect.height, freeH, rowProportion);
    const int lastColumn = static_cast<int>(m_columns.size()) - 1;
    const int lastRow = static_cast<int>(m_rows.size()) - 1;
    for (advTemplateCell* cell : m_cells)
    {
        // A proportional padding is measured against the same free space and total as the tracks,
        // but is not part of that total, so it shrinks the object and leaves the tracks alone.
        const int left = cell->m_paddingLeft.Compute(freeW, columnProportion);
        const int right = cell->m_paddingRight.Compute(freeW, columnProportion);
        const int top = cell->m_paddingTop.Compute(freeH, rowProportion);
        const int bottom = cell->m_paddingBottom.Compute(freeH, rowProportion);
        wxObject* object = cell->GetObject();
        if (!object || lastColumn < 0 || lastRow < 0)
            continue;
        // Indices are kept inside the tracks; clamp all the same, so that no
        // cell ever reads past them.
        const int c0 = Clamp(cell->m_colStart, lastColumn), c1 = std::max(c0, Clamp(cell->m_colEnd, lastColumn));
        const int r0 = Clamp(cell->m_rowStart, lastRow), r1 = std::max(r0, Clamp(cell->m_rowEnd, lastRow));
        // A span runs from the start of its first track to the start of the one after its last.
        // With the matrix at x 10, starts 0, 100, 300 and a padding of 5, a cell on column 1 gets
        // x 115 and width 190.
        const wxRect rect(m_rect.x + lefts[static_cast<size_t>(c0)] + left, m_rect.y + tops[static_cast<size_t>(r0)] + top,
                          lefts[static_cast<size_t>(c1) + 1] - lefts[static_cast<size_t>(c0)] - left - right,
                          tops[static_cast<size_t>(r1) + 1] - tops[static_cast<size_t>(r0)] - top - bottom);
        m_owner->SetObjectRect(object, rect);
    }
}

// Built on the computed sizes, so it reflects the last Layout and not tracks changed since.
wxSize advTemplateMatrix::GetContentSize() const
{
    const int columns = static_cast<int>(m_columns.size());
    const int rows = static_cast<int>(m_rows.size());
    const int width = columns > 0 ? ColumnRight(columns - 1) - ColumnLeft(0) : 0;
    const int height = rows > 0 ? RowBottom(rows - 1) - RowTop(0) : 0;
    return wxSize(width, height);
}

// Nested matrices come first, where the owner asks for it, because their content decides the best
// size measured here. Constants are replaced but nothing is placed: a Layout has to follow.
void advTemplateMatrix::ResolveAutoSizes()
{
    if (m_owner && m_owner->ResolvesNested())
    {
        for (advTemplateCell* cell : m_cells)
            if (advTemplateMatrix* inner = cell->GetObject() ? m_owner->GetContainerMatrix(cell->GetObject()) : nullptr)
                inner->ResolveAutoSizes();
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->IsAuto())
            MeasureTrack(i, true);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->IsAuto())
            MeasureTrack(i, false);
}

// Only cells lying wholly on this track count, since the size of a spanning one cannot be assigned
// to a single track. A best height of 20 with paddings of 3 and 2 asks for 25, and the largest
// request wins. A track without such a cell ends at 0.
void advTemplateMatrix::MeasureTrack(size_t index, bool rows)
{
    advTemplateSize* track = rows ? m_rows[index] : m_columns[index];
    track->SetConstant(0);
    if (!m_owner)
        return;
    const int i = static_cast<int>(index);
    int largest = 0;
    for (advTemplateCell* cell : m_cells)
    {
        wxObject* object = cell->GetObject();
        const bool alone = rows ? cell->m_rowStart == i && cell->m_rowEnd == i
                                : cell->m_colStart == i && cell->m_colEnd == i;
        if (!object || !alone)
            continue;
        const int candidate =
            rows ? m_owner->GetBestHeight(object) + cell->m_paddingTop.GetConstant() +
                       cell->m_paddingBottom.GetConstant()
                 : m_owner->GetBestSize(object).GetWidth() + cell->m_paddingLeft.GetConstant() +
                       cell->m_paddingRight.GetConstant();
        largest = std::max(largest, candidate);
    }
    track->SetConstant(largest);
}

namespace
{
// An index equal to the number of tracks, or beyond it, gives the far edge, and a negative one the
// origin.
int Start(const advTemplateSizeArray& tracks, int origin, int index)
{
    const size_t end = std::min(tracks.size(), static_cast<size_t>(std::max(index, 0)));
    int position = origin;
    for (size_t i = 0; i < end; ++i)
        position += tracks[i]->GetComputed();
    return position;
}

int Extent(const advTemplateSizeArray& tracks, int index)
{
    if (!advTools::Assert(index >= 0 && static_cast<size_t>(index) < tracks.size()))
        return 0;
    return tracks[static_cast<size_t>(index)]->GetComputed();
}

// The two neighbours trade space, so the later tracks do not move: 100 and 200 with a delta of 15
// become 115 and 185. Only computed sizes change, and the next Layout would overwrite them unless
// FreezeSizes is called first.
void MoveBorder(advTemplateSizeArray& tracks, int index, int delta)
{
    if (!advTools::Assert(index >= 0 && static_cast<size_t>(index) + 1 < tracks.size()))
        return;
    advTemplateSize* track = tracks[static_cast<size_t>(index)];
    advTemplateSize* next = tracks[static_cast<size_t>(index) + 1];
    track->SetComputed(track->GetComputed() + delta);
    next->SetComputed(next->GetComputed() - delta);
}

// Turns the computed sizes into inputs that reproduce them. A constant of 50 and proportions 1 and
// 2 in an extent of 350 compute to 50, 100, 200; the constant stays 50 and the proportions become
// 100 and 200, which give the same sizes again and keep their ratio when the matrix is resized. A
// track with both parts becomes a pure constant.
void Freeze(advTemplateSizeArray& tracks)
{
    for (advTemplateSize* track : tracks)
    {
        if (track->GetConstant() <= 0)
            track->SetProportion(track->GetComputed());
        else
        {
            track->SetConstant(track->GetComputed());
            track->SetProportion(0);
        }
    }
}
} // namespace

int advTemplateMatrix::ColumnLeft(int index) const { return Start(m_columns, m_rect.x, index); }
int advTemplateMatrix::ColumnWidth(int index) const { return Extent(m_columns, index); }
// The right edge is inclusive: a left of 10 and a width of 100 give 109. RowBottom counts the same
// way.
int advTemplateMatrix::ColumnRight(int index) const { return ColumnLeft(index) + ColumnWidth(index) - 1; }
int advTemplateMatrix::RowTop(int index) const { return Start(m_rows, m_rect.y, index); }
int advTemplateMatrix::RowHeight(int index) const { return Extent(m_rows, index); }
int advTemplateMatrix::RowBottom(int index) const { return RowTop(index) + RowHeight(index) - 1; }

void advTemplateMatrix::MoveColumnBorder(int index, int delta)
{
    MoveBorder(m_columns, index, delta);
}

void advTemplateMatrix::MoveRowBorder(int index, int delta)
{
    MoveBorder(m_rows, index, delta);
}

void advTemplateMatrix::FreezeSizes()
{
    Freeze(m_columns);
    Freeze(m_rows);
}
