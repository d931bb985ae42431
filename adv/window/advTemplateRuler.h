// The rulers along the top and left edges of a panel showing its template:
// the horizontal one marks the column borders of one template matrix, the
// vertical one its row borders, the corner one fills the square where they
// meet. They show a matrix; they never own it.
#pragma once

#include <wx/window.h>

class advTemplateMatrix;

class advTemplateRuler : public wxWindow
{
public:
    advTemplateRuler(wxWindow* parent, advTemplateMatrix* matrix);

    void SetMatrix(advTemplateMatrix* matrix);
    advTemplateMatrix* GetMatrix() const { return m_matrix; }

protected:
    // Draws the borders of the tracks (nothing for the corner).
    virtual void DrawTracks(wxDC& dc) = 0;

private:
    void OnPaint(wxPaintEvent& event);

    advTemplateMatrix* m_matrix = nullptr;
};

class advTemplateRulerCorner : public advTemplateRuler
{
public:
    using advTemplateRuler::advTemplateRuler;

protected:
    void DrawTracks(wxDC&) override {}
};

class advTemplateRulerHorz : public advTemplateRuler
{
public:
    using advTemplateRuler::advTemplateRuler;

protected:
    void DrawTracks(wxDC& dc) override;
};

class advTemplateRulerVer : public advTemplateRuler
{
public:
    using advTemplateRuler::advTemplateRuler;

protected:
    void DrawTracks(wxDC& dc) override;
};
