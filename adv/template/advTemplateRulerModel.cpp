/*
 * Turns the tracks of a layout matrix into ruler cells, hit tests and editing commands along one
 * axis. Geometry is read from the matrix at each call and not cached, so answers follow its
 * current layout. Two indexes carry state between calls: ContextMenu stores the track that Insert
 * and Delete act on later, and LeftDown stores the border that DragTo moves until LeftUp clears
 * it.
 */
#include "advTemplateRulerModel.h"

#include "advString.h"
#include "advTemplateMatrix.h"

advTemplateMatrix* advTemplateRulerModel::GetMatrix() const
{
    // The other methods take the matrix from here, not from m_matrix, so each of them has to cope
    // with null.
    return m_matrix ? advTemplateMatrix::FromPointer(m_matrix) : nullptr;
}

wxString advTemplateRulerModel::ColumnLabel(int index)
{
    if (index < 0)
        return wxString();
    wxString label;
    while (index > 25)
    {
        // There is no zero digit, hence the minus one below: 27 gives 'B' (27 % 26 = 1) and leaves
        // 27 / 26 - 1 = 0, so 'A' goes in front and the label is "AB".
        label.Prepend(wxUniChar('A' + index % 26));
        index = index / 26 - 1;
    }
    label.Prepend(wxUniChar('A' + index));
    return label;
}

wxString advTemplateRulerModel::Label(int index) const
{
    return m_axis == Axis::Columns ? ColumnLabel(index) : advString::FromInt(index + 1);
}

int advTemplateRulerModel::Count() const
{
    const advTemplateMatrix* matrix = GetMatrix();
    if (!matrix)
        return 0;
    return static_cast<int>(m_axis == Axis::Columns ? matrix->GetColumnCount() : matrix->GetRowCount());
}

int advTemplateRulerModel::Start(int index) const
{
    const advTemplateMatrix* matrix = GetMatrix();
    return !matrix ? 0 : m_axis == Axis::Columns ? matrix->ColumnLeft(index) : matrix->RowTop(index);
}

int advTemplateRulerModel::End(int index) const
{
    const advTemplateMatrix* matrix = GetMatrix();
    return !matrix ? 0 : m_axis == Axis::Columns ? matrix->ColumnRight(index) : matrix->RowBottom(index);
}

int advTemplateRulerModel::Length(int index) const
{
    const advTemplateMatrix* matrix = GetMatrix();
    return !matrix ? 0 : m_axis == Axis::Columns ? matrix->ColumnWidth(index) : matrix->RowHeight(index);
}

std::vector<advTemplateRulerModel::Cell> advTemplateRulerModel::Cells() const
{
    std::vector<Cell> cells;
    const int count = Count();
    // A track starting at 24 with length 50 becomes a cell at 0 with length 51.
    for (int i = 0; i < count; ++i)
        cells.push_back({Start(i) - kThickness, Length(i) + 1, Label(i)});
    return cells;
}

int advTemplateRulerModel::HitTrack(int position) const
{
    const int count = Count();
    // Both ends count as inside, so where two tracks share a position the earlier one wins.
    for (int i = 0; i < count; ++i)
        if (Start(i) - kThickness <= position && position <= End(i) - kThickness)
            return i;
    return -1;
}

int advTemplateRulerModel::InsertionIndex(int position) const
{
    const int hit = HitTrack(position);
    if (hit >= 0)
        return hit;
    const int count = Count();
    return count > 0 && position >= Start(0) - kThickness ? count : 0;
}

int advTemplateRulerModel::HitBorder(int position) const
{
    const int count = Count();
    // An end at 124 matches positions 98 to 102. If narrow tracks make these ranges overlap, the
    // lower index wins.
    for (int i = 0; i < count; ++i)
        if (End(i) - kThickness - 2 <= position && position <= End(i) - kThickness + 2)
            return i;
    return -1;
}

bool advTemplateRulerModel::IsResizePosition(int position) const
{
    const int border = HitBorder(position);
    // With three tracks, borders 0 and 1 qualify; border 2 has no track after it to trade room
    // with.
    return border >= 0 && border <= Count() - 2;
}

std::vector<advTemplateRulerModel::MenuEntry> advTemplateRulerModel::ContextMenu(int position)
{
    std::vector<MenuEntry> entries;
    if (!GetMatrix())
        return entries;
    const wxString insert = m_axis == Axis::Columns ? "Insertion Colonne " : "Insertion Ligne ";
    const wxString remove = m_axis == Axis::Columns ? "Suppression Colonne " : "Suppression Ligne ";
    m_menuIndex = HitTrack(position);
    if (m_menuIndex >= 0)
    {
        entries.push_back({true, insert + Label(m_menuIndex)});
        if (Count() > 1)
            entries.push_back({false, remove + Label(m_menuIndex)});
        return entries;
    }
    // Off the tracks the index is an insertion point and may equal the count: past the last of
    // three columns the entry offers "D".
    m_menuIndex = InsertionIndex(position);
    entries.push_back({true, insert + Label(m_menuIndex)});
    return entries;
}

bool advTemplateRulerModel::Insert()
{
    advTemplateMatrix* matrix = GetMatrix();
    if (!matrix || m_menuIndex < 0)
        return false;
    if (m_axis == Axis::Columns)
        matrix->InsertColumn(m_menuIndex, -1, -1);
    else
        matrix->InsertRow(m_menuIndex, -1, -1);
    return true;
}

bool advTemplateRulerModel::Delete()
{
    advTemplateMatrix* matrix = GetMatrix();
    if (!matrix || m_menuIndex < 0)
        return false;
    if (m_axis == Axis::Columns)
        matrix->DeleteColumn(m_menuIndex);
    else
        matrix->DeleteRow(m_menuIndex);
    return true;
}

void advTemplateRulerModel::LeftDown(int position)
{
    if (GetMatrix())
        m_dragIndex = HitBorder(position);
}

bool advTemplateRulerModel::DragTo(int position)
{
    advTemplateMatrix* matrix = GetMatrix();
    // The count is read again at each motion, so a border that has lost its following track is
    // refused.
    if (!matrix || m_dragIndex < 0 || m_dragIndex >= Count() - 1)
        return false;
    const int at = position + kThickness;
    if (!(Start(m_dragIndex) < at && at < End(m_dragIndex + 1)))
        return false;
    // Measured from the border's present end, not from where the drag began, so successive motions
    // do not add up. With the end at 124 and the pointer at 110, at is 134 and the delta 10.
    const int delta = at - End(m_dragIndex);
    if (m_axis == Axis::Columns)
        matrix->MoveColumnBorder(m_dragIndex, delta);
    else
        matrix->MoveRowBorder(m_dragIndex, delta);
    return true;
}

bool advTemplateRulerModel::LeftUp()
{
    // Cleared before the matrix test, so the drag ends even if the matrix has gone meanwhile.
    m_dragIndex = -1;
    advTemplateMatrix* matrix = GetMatrix();
    if (!matrix)
        return false;
    matrix->FreezeSizes();
    matrix->Layout();
    return true;
}
