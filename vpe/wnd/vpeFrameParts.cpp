/*
 * Paints the preview frame's rulers, corner and status window and pushes their repaints out at
 * once. An immediate redraw only invalidates the window and calls Update, so the drawing itself
 * runs in the paint handler, which fills a buffered context through Render or Draw. Scroll, zoom,
 * mode and mouse are read from the editor during that paint, so a change shows up once a repaint
 * is triggered. The message and the gauge are the status window's own state, and a visible gauge
 * changes how the message cell is laid out and coloured.
 */
#include "vpeFrameParts.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/settings.h>

#include "advBitmap.h"
#include "advString.h"
#include "vpeEditor.h"
#include "vpeFrameRules.h"

using namespace vpeFrameRules;

namespace
{
wxFont RulerFont(bool bold)
{
    return wxFont(wxFontInfo(8).FaceName("Arial").Bold(bold));
}

// The editor's scroll position in view pixels (one pixel per scroll unit).
wxPoint ScrollOf(const vpeEditor* editor)
{
    return editor->GetViewStart();
}

// Wraps the editor's two conversions for ComputeTicks. The lambdas keep the raw editor pointer, so
// the result must not outlive the editor; the rulers use it within one call.
RulerScaleFunctions Conversions(const vpeEditor* editor)
{
    return {[editor](int doc) { return editor->DocToDevice(doc); },
            [editor](int view) { return editor->DeviceToDoc(view); }};
}

// The mouse in the editor's client coordinates.
wxPoint MouseInEditor(const vpeEditor* editor)
{
    return editor->ScreenToClient(wxGetMousePosition());
}

// Leaves its own pen and brush selected in the context, which is why the rulers call it last.
void DrawMarker(wxDC& dc, const RulerMarker& marker)
{
    if (!marker.shown)
        return;
    if (marker.triangle)
    {
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxYELLOW_BRUSH);
        dc.DrawPolygon(3, const_cast<wxPoint*>(marker.points));
    }
    else
    {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(marker.points[0], marker.points[1]);
    }
}

// The pen is set in both cases because DrawRectangle strokes its edge with whatever pen is
// current.
void FillFace(wxDC& dc, const wxSize& size, bool outline)
{
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.SetPen(outline ? *wxBLACK_PEN : *wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxRect(size));
}
} // namespace

// ---------------------------------------------------------------- rulers

vpeRulerBase::vpeRulerBase(wxWindow* parent, vpeEditor* editor, bool bindSize)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, wxPanelNameStr), m_editor(editor)
{
    // With this style the toolkit erases nothing beforehand, so Render has to cover the whole
    // client area; each one starts with FillFace for that.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &vpeRulerBase::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    // The rulers redraw fully on a size change, since their base line and tick span depend on it;
    // the corner passes false.
    if (bindSize)
        Bind(wxEVT_SIZE, &vpeRulerBase::OnSize, this);
}

// Through a paint event: drawing outside one is unreliable on GTK 3.
void vpeRulerBase::DrawNow()
{
    // Also false when a parent is hidden, in which case a later paint event draws the current
    // state anyway.
    if (!IsShownOnScreen())
        return;
    Refresh(false);
    Update();
}

void vpeRulerBase::OnPaint(wxPaintEvent&)
{
    // The buffer reaches the window when dc is destroyed, after Render has finished.
    wxBufferedPaintDC dc(this);
    Render(dc, GetClientSize());
}

void vpeRulerBase::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    if (size.x > 0 && size.y > 0)
        DrawNow();
}

void vpeRulerHorz::Render(wxDC& dc, const wxSize& size)
{
    FillFace(dc, size, true);
    // Without an editor the ruler is a plain outlined face, with no ticks or marker.
    if (!m_editor)
        return;
    const int B = size.y, R = size.x;
    dc.SetFont(RulerFont(false));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(0, B - 1, R - 1, B - 1);
    wxSize digit = dc.GetTextExtent("9");
    // Keeps the label box from collapsing if the font measures as empty.
    digit.IncTo(wxSize(2, 2));
    const int scale = RulerScale(m_editor->GetZoom(), m_editor->GetZoomReference());
    // The horizontal scroll offset tells ComputeTicks which stretch of the document lies under the
    // ruler.
    for (const RulerTick& tick : ComputeTicks(scale, ScrollOf(m_editor).x, R - 1, Conversions(m_editor)))
    {
        // A negative label means a tick without a number; zero is a real label and is drawn.
        if (tick.label >= 0)
            dc.DrawLabel(advString::FromInt(tick.label), wxRect(tick.pos + 4, 2, 2 * digit.x + 1, size.y - 2),
                         wxALIGN_LEFT | wxALIGN_TOP);
        // DrawLine leaves out its end point: with B = 20 and a length of 5 the tick covers y 15 to
        // 18 and meets the base line at 19.
        dc.DrawLine(tick.pos, B - tick.length, tick.pos, B - 1);
    }
    // Drawn last so that it lies over the ticks. The mouse is taken in the editor's coordinates,
    // not the ruler's, because the marker follows the pointer over the page.
    DrawMarker(dc, MarkerHorz(m_editor->GetMode(), MouseInEditor(m_editor).x, R, B));
}

// Same steps as the horizontal ruler with the axes swapped: the base line is the right edge, ticks
// extend left from it, and each label starts 4 pixels below its tick.
void vpeRulerVer::Render(wxDC& dc, const wxSize& size)
{
    FillFace(dc, size, true);
    if (!m_editor)
        return;
    const int B = size.y, R = size.x;
    dc.SetFont(RulerFont(false));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(R - 1, 0, R - 1, B - 1);
    wxSize digit = dc.GetTextExtent("9");
    digit.IncTo(wxSize(2, 2));
    const int scale = RulerScale(m_editor->GetZoom(), m_editor->GetZoomReference());
    for (const RulerTick& tick : ComputeTicks(scale, ScrollOf(m_editor).y, B - 1, Conversions(m_editor)))
    {
        if (tick.label >= 0)
            dc.DrawLabel(advString::FromInt(tick.label), wxRect(2, tick.pos + 4, size.x - 2, 2 * digit.y + 1),
                         wxALIGN_LEFT | wxALIGN_TOP);
        dc.DrawLine(R - tick.length, tick.pos, R - 1, tick.pos);
    }
    DrawMarker(dc, MarkerVert(m_editor->GetMode(), MouseInEditor(m_editor).y, R, B));
}

void vpeRulerCorner::Render(wxDC& dc, const wxSize& size)
{
    FillFace(dc, size, false);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(0, 0, 0, size.y);
    dc.DrawLine(0, 0, size.x, 0);
    if (!m_editor)
        return;
    dc.SetFont(RulerFont(true));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(CornerText(m_editor->GetDocumentMode()), wxRect(size), wxALIGN_CENTER);
}

// ---------------------------------------------------------------- status window

vpeStatusBar::vpeStatusBar(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "vpeStatusBar"),
      m_message(ReadyText())
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
    m_gauge->Hide();
    // The order must be that of the cell indices, as DrawCell picks the icon with the cell's
    // index.
    const char* names[] = {"vpe16x16_zoom.png", "vpe16x16_page.png", "vpe16x16_mouse.png", "vpe16x16_information.png"};
    for (int i = 0; i < 4; ++i)
        m_icons[i] = advBitmap(names[i], wxBITMAP_TYPE_PNG);
    Bind(wxEVT_PAINT, &vpeStatusBar::OnPaint, this);
    Bind(wxEVT_SIZE, &vpeStatusBar::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void vpeStatusBar::OpenProgress(const wxString& text, int range)
{
    m_message = text;
    // OnSize leaves a hidden gauge alone, so its rectangle may be stale and is computed again
    // before it is shown.
    m_gauge->SetSize(GaugeRect(GetClientSize()));
    // A range of at least 1 also keeps the bounds of the clamp in SetProgress in order.
    m_gauge->SetRange(range > 0 ? range : 1);
    m_gauge->SetValue(0);
    m_gauge->Show();
    DrawNow();
}

void vpeStatusBar::SetProgress(int value, const wxString& text)
{
    // With a range of 50, a value of 70 becomes 50 and -3 becomes 0.
    m_gauge->SetValue(std::clamp(value, 0, m_gauge->GetRange()));
    // An empty text moves the gauge only, keeping the message and saving a repaint of the whole
    // window.
    if (!text.empty())
    {
        m_message = text;
        DrawNow();
    }
}

void vpeStatusBar::CloseProgress(const wxString& text)
{
    // Hidden before the redraw, because DrawCell tests the gauge's visibility to go back to the
    // icon and the black text.
    m_gauge->Hide();
    m_message = text;
    DrawNow();
}

void vpeStatusBar::SetMessage(const wxString& text)
{
    m_message = text;
    DrawNow();
}

wxString vpeStatusBar::CellText(int cell) const
{
    // Answered before the editor test, since the message does not depend on an editor.
    if (cell == CELL_MESSAGE)
        return m_message;
    if (!m_editor)
        return wxString();
    switch (cell)
    {
    case CELL_ZOOM: return ZoomText(m_editor->GetZoom());
    case CELL_PAGE: return PageText(m_editor->GetPagePreview(), m_editor->GetPageCount());
    case CELL_MOUSE: return MouseText(m_editor->GetDocumentMode(), m_editor->DeviceToDocument(MouseInEditor(m_editor)));
    default: return wxString();
    }
}

void vpeStatusBar::DrawCell(wxDC& dc, int index)
{
    const wxSize size = GetClientSize();
    const StatusCell& cell = GetStatusCell(index);
    const int right = size.x - 1;
    const bool gauge = index == CELL_MESSAGE && m_gauge->IsShown();
    // A negative width stretches the cell to the right edge: in a window 400 wide, a cell at x 250
    // gets 399 - 250 + 1 = 150 pixels.
    wxRect back(cell.x, 0, cell.width < 0 ? right - cell.x + 1 : cell.width, size.y);
    if (index == CELL_ZOOM)
        back.Deflate(0, 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    // The gauge is a child window: its place is left to it.
    if (gauge)
    {
        const int from = MessageXWithGauge(size.x);
        // In a narrow window the message may start past the right edge: from 300 with right 249
        // gives -50, held at 0.
        dc.DrawRectangle(wxRect(from, 0, std::max(right - from + 1, 0), size.y));
    }
    else
        dc.DrawRectangle(back);
    // Centres the 16 pixel icon: a height of 24 puts it at y 4, and a height of 16 or less at 0.
    if (!gauge && m_icons[index].IsOk())
        dc.DrawBitmap(m_icons[index], cell.x, size.y > 16 ? (size.y - 16) / 2 : 0, true);
    if (index != CELL_MESSAGE && !m_editor)
        return;
    dc.SetFont(wxFont(wxFontInfo(9).FaceName("Calibri").Bold()));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour previous = dc.GetTextForeground();
    wxRect text(cell.textX, 0, cell.textWidth < 0 ? right - cell.textX : cell.textWidth, size.y);
    if (gauge)
    {
        // While the gauge is shown the message moves to the right of it and turns red.
        text.x = MessageXWithGauge(size.x);
        text.width = right - text.x;
        dc.SetTextForeground(*wxRED);
    }
    else
        dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel(CellText(index), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    dc.SetTextForeground(previous);
}

void vpeStatusBar::Draw(wxDC& dc)
{
    for (int cell = CELL_ZOOM; cell <= CELL_MESSAGE; ++cell)
        DrawCell(dc, cell);
}

// Through paint events: drawing outside one is unreliable on GTK 3.
void vpeStatusBar::RedrawCell(int cell)
{
    if (!IsShownOnScreen())
        return;
    const StatusCell& place = GetStatusCell(cell);
    const wxSize size = GetClientSize();
    // Only this cell's rectangle is invalidated. OnPaint still draws all four cells, but the paint
    // region limits what reaches the screen.
    RefreshRect(wxRect(place.x, 0, place.width < 0 ? size.x - place.x : place.width, size.y), false);
    Update();
}

void vpeStatusBar::DrawNow()
{
    if (!IsShownOnScreen())
        return;
    Refresh(false);
    Update();
}

void vpeStatusBar::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    Draw(dc);
}

void vpeStatusBar::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    if (m_gauge->IsShown())
        m_gauge->SetSize(GaugeRect(GetClientSize()));
    if (size.x > 0 && size.y > 0)
        DrawNow();
}
