// The rulers along the top and left edges of a panel showing its template:
// the horizontal one has one cell per column of one template matrix
// (lettered), the vertical one one cell per row (numbered), the corner one
// fills the square where they meet. A right click splits or deletes the
// track under the pointer; the left button drags the border between two
// tracks, and the release stores the sizes. What they decide is
// advTemplateRulerModel's; these windows bind the events and draw, always
// through an off-screen bitmap and without erasing the background. They
// show a matrix; they never own it.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

#include "advTemplateRulerModel.h"

class advTemplateMatrix;
class wxMenu;

class advTemplateRulerCorner : public wxWindow
{
public:
    advTemplateRulerCorner(wxWindow* parent, advTemplateMatrix* matrix);

    void SetMatrix(advTemplateMatrix* matrix) { m_matrix = matrix; }
    advTemplateMatrix* GetMatrix() const { return m_matrix; }
    // The square as it is drawn: the button face, black lines along the
    // left and top edges, "px" in the middle.
    wxBitmap Render() const;

private:
    void OnPaint(wxPaintEvent& event);

    advTemplateMatrix* m_matrix = nullptr;
};

class advTemplateRuler : public wxWindow
{
public:
    // Labels: 10 points bold; the corner: 8 points bold (the metric stand-in
    // of the layout face).
    static wxFont LabelFont(int points);

    void SetMatrix(advTemplateMatrix* matrix);
    advTemplateMatrix* GetMatrix() const { return m_model.GetMatrix(); }
    advTemplateRulerModel& GetModel() { return m_model; }
    // Draws at once through a client drawing context.
    void Redraw();
    // The ruler as it is drawn at its client size.
    wxBitmap Render() const;
    // The context menu for a point in ruler coordinates (the caller's;
    // null without a matrix).
    wxMenu* CreateContextMenu(const wxPoint& point);
    int GetInsertId() const { return m_insertId; }
    int GetDeleteId() const { return m_deleteId; }

protected:
    advTemplateRuler(wxWindow* parent, advTemplateMatrix* matrix, advTemplateRulerModel::Axis axis, int insertId,
                     int deleteId, const wxString& insertIcon, const wxString& deleteIcon);

private:
    // The position along the ruler's axis.
    int Along(const wxPoint& point) const;
    void DrawCell(wxDC& dc, const wxRect& rect, const wxString& label) const;
    void Draw(wxDC& dc) const;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnInsert(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    advTemplateRulerModel m_model;
    int m_insertId;
    int m_deleteId;
    wxString m_insertIcon;
    wxString m_deleteIcon;
    wxColour m_divider;
};

class advTemplateRulerHorz : public advTemplateRuler
{
public:
    static const int idInsertColumn;
    static const int idDeleteColumn;
    advTemplateRulerHorz(wxWindow* parent, advTemplateMatrix* matrix);
};

class advTemplateRulerVer : public advTemplateRuler
{
public:
    static const int idInsertRow;
    static const int idDeleteRow;
    advTemplateRulerVer(wxWindow* parent, advTemplateMatrix* matrix);
};
