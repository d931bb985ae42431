#include "advTemplateRuler.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "advTemplateMatrix.h"

advTemplateRuler::advTemplateRuler(wxWindow* parent, advTemplateMatrix* matrix)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr), m_matrix(matrix)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &advTemplateRuler::OnPaint, this);
}

void advTemplateRuler::SetMatrix(advTemplateMatrix* matrix)
{
    m_matrix = matrix;
    Refresh();
}

void advTemplateRuler::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    if (m_matrix && advTemplateMatrix::FromPointer(m_matrix))
        DrawTracks(dc);
}

// The rulers sit 24 pixels before the laid-out content.
void advTemplateRulerHorz::DrawTracks(wxDC& dc)
{
    advTemplateMatrix* matrix = GetMatrix();
    const int height = GetClientSize().y;
    for (size_t i = 0; i < matrix->GetColumnCount(); ++i)
    {
        const int x = matrix->ColumnRight(static_cast<int>(i)) - GetPosition().x;
        dc.DrawLine(x, height / 2, x, height);
    }
}

void advTemplateRulerVer::DrawTracks(wxDC& dc)
{
    advTemplateMatrix* matrix = GetMatrix();
    const int width = GetClientSize().x;
    for (size_t i = 0; i < matrix->GetRowCount(); ++i)
    {
        const int y = matrix->RowBottom(static_cast<int>(i)) - GetPosition().y;
        dc.DrawLine(width / 2, y, width, y);
    }
}
