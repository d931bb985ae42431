// What the template rulers decide, without a window: one ruler shows the
// columns (lettered A, B, ... AA) or the rows (numbered from 1) of one
// layout matrix, finds the track or the border under the pointer, offers
// the insert and delete entries of its context menu, and moves a border
// while the left button drags it, storing the sizes at the release.
//
// Positions are ruler coordinates: the matrix's panel coordinate less the
// ruler's thickness (the rulers sit before the laid-out content). The model
// never owns its matrix; a matrix that went away counts as none.
#pragma once

#include <vector>

#include <wx/string.h>

class advTemplateMatrix;

class advTemplateRulerModel
{
public:
    // Thickness of the rulers and side of the corner square.
    static constexpr int kThickness = 24;

    enum class Axis
    {
        Columns, // the horizontal ruler
        Rows     // the vertical ruler
    };

    // One cell of the ruler: its start and length along the axis (the
    // track's, one longer so that neighbours share their border line) and
    // its label.
    struct Cell
    {
        int start = 0;
        int length = 0;
        wxString label;
        bool operator==(const Cell&) const = default;
    };
    // One entry of the context menu.
    struct MenuEntry
    {
        bool insert = true; // else delete
        wxString label;
        bool operator==(const MenuEntry&) const = default;
    };

    explicit advTemplateRulerModel(Axis axis) : m_axis(axis) {}

    Axis GetAxis() const { return m_axis; }
    void SetMatrix(advTemplateMatrix* matrix) { m_matrix = matrix; }
    // The matrix while it lives, else null.
    advTemplateMatrix* GetMatrix() const;

    // Letters in bijective base 26: 0 "A", 25 "Z", 26 "AA", 701 "ZZ",
    // 702 "AAA".
    static wxString ColumnLabel(int index);
    // The label of a track of this ruler: letters, or the row's number.
    wxString Label(int index) const;

    int Count() const;
    // The track's first and last position and its length, in matrix
    // (panel) coordinates.
    int Start(int index) const;
    int End(int index) const;
    int Length(int index) const;
    // The cells drawn, from the first track; none without a matrix.
    std::vector<Cell> Cells() const;

    // The first track whose range holds the position, else -1.
    int HitTrack(int position) const;
    // The track at the position; past the last track, the count (a new
    // track appended); before the first, 0.
    int InsertionIndex(int position) const;
    // The first track whose end lies within 2 pixels of the position, else
    // -1.
    int HitBorder(int position) const;
    // Whether the pointer there offers a border to drag (not the one after
    // the last track).
    bool IsResizePosition(int position) const;

    // The context menu at the position: on a track "Insertion Colonne X" and,
    // with more than one track, "Suppression Colonne X"; beside every track
    // one insertion at InsertionIndex. "Ligne" and the row number on the
    // vertical ruler. Remembers the track for the commands. Nothing without
    // a matrix.
    std::vector<MenuEntry> ContextMenu(int position);
    int GetMenuIndex() const { return m_menuIndex; }
    // The commands on the remembered track: the matrix splits (or appends)
    // it, or deletes it (never its last track). False when nothing was done.
    bool Insert();
    bool Delete();

    // A border drag: the left button down picks the border under the
    // pointer; each motion with the button held moves it to the pointer
    // while the pointer stays between the start of the track before it and
    // the end of the track after it (true when it moved); the release ends
    // the drag and stores the sizes (FreezeSizes, then Layout; true with a
    // matrix), dragged or not.
    void LeftDown(int position);
    bool DragTo(int position);
    bool LeftUp();
    int GetDragIndex() const { return m_dragIndex; }

private:
    Axis m_axis;
    advTemplateMatrix* m_matrix = nullptr;
    int m_dragIndex = -1;
    int m_menuIndex = -1;
};
