// The chart object: a course profile drawn as one column per slope segment,
// from the base line up to the terrain, coloured by steepness and labelled
// with its length, gradient and starting altitude.
#include <iterator>

#include <wx/dc.h>
#include <wx/font.h>

#include "vpeContainer.h"
#include "vpeObject.h"

namespace vpeChartDraw
{
// The built-in profile: distance shown across the width, altitude range
// over the height, altitude at the bottom edge.
constexpr double kSpan = 872.8, kRange = 400.0, kBase = 1339.0;

// End distance and gradient in per cent of each segment; segment i climbs
// from altitude i to altitude i + 1.
struct Segment
{
    double end, gradient;
};
constexpr Segment kSegments[] = {{42.4, 33},  {80.9, 39},  {104.7, 42}, {127.7, 39}, {163.5, 28}, {201, 16},
                                 {232, 29},   {258.9, 26}, {291.1, 28}, {310.1, 21}, {334.1, 25}, {354.7, 34},
                                 {376.6, 41}, {392.6, 44}, {415.5, 48}, {441, 47},   {485.7, 47}, {506.9, 33},
                                 {553.1, 13}, {580.3, 11}, {620.3, 5},  {651.6, 16}, {686.1, 29}, {713.1, 37},
                                 {750.6, 40}, {778.4, 36}, {805.6, 33}, {842, 22},   {872.8, 13}};
constexpr double kAltitudes[] = {1739, 1725, 1710, 1700, 1691, 1681, 1675, 1666, 1659, 1650,
                                 1646, 1640, 1633, 1624, 1617, 1606, 1594, 1573, 1566, 1560,
                                 1557, 1555, 1550, 1540, 1530, 1515, 1505, 1496, 1488, 1484};
static_assert(std::size(kAltitudes) == std::size(kSegments) + 1);

// The labels' face: narrow and bold, 8 points.
vpeFont LabelFont()
{
    vpeFont font;
    font.face = "Arial Narrow";
    font.size = 8;
    font.weight = 92; // bold
    return font;
}
} // namespace vpeChartDraw

wxColour vpeObjectChart::GradientColour(double gradient)
{
    if (gradient < 26)
        return wxColour(0, 67, 131);
    if (gradient < 43)
        return wxColour(249, 64, 14);
    return wxColour(249, 206, 31);
}

void vpeObjectChart::Draw(wxDC& dc, const wxRect& rect) const
{
    // Drawing takes the profile's scale and leaves the last label's
    // alignment, as a chart drawn before does; the document's objects are
    // never const themselves.
    const_cast<vpeObjectChart*>(this)->DrawProfile(dc, rect);
}

void vpeObjectChart::DrawProfile(wxDC& dc, const wxRect& rect)
{
    m_span = vpeChartDraw::kSpan;
    m_range = vpeChartDraw::kRange;
    m_base = vpeChartDraw::kBase;
    DrawBackground(dc, rect);
    wxRect bordered(rect);
    DrawBorder(dc, bordered);
    if (rect.width <= 0 || rect.height <= 0)
        return;
    // The document shares one label font between its charts.
    wxFont own;
    const wxFont* font = nullptr;
    if (m_container)
        font = m_container->GetFont(vpeChartDraw::LabelFont());
    else
    {
        own = wxFont(wxFontInfo(8).FaceName("Arial Narrow").Bold());
        font = &own;
    }
    double start = 0.0;
    for (size_t i = 0; i < std::size(vpeChartDraw::kSegments); ++i)
    {
        const auto& segment = vpeChartDraw::kSegments[i];
        DrawSegment(dc, rect, GradientColour(segment.gradient), start, segment.end, vpeChartDraw::kAltitudes[i],
                    vpeChartDraw::kAltitudes[i + 1], segment.gradient, font);
        start = segment.end;
    }
}

void vpeObjectChart::DrawSegment(wxDC& dc, const wxRect& r, const wxColour& colour, double d0, double d1, double a0,
                                 double a1, double gradient, const wxFont* font)
{
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(wxColour(128, 128, 128), 2, wxPENSTYLE_SOLID));
    const int p0 = static_cast<int>(r.width * d0 / m_span), p1 = static_cast<int>(r.width * d1 / m_span);
    const int h0 = static_cast<int>(r.height * (a0 - m_base) / m_range);
    const int h1 = static_cast<int>(r.height * (a1 - m_base) / m_range);
    const int bottom = r.y + r.height - 1;
    const wxPoint column[] = {{r.x + p0, bottom}, {r.x + p0, bottom - h0}, {r.x + p1, bottom - h1}, {r.x + p1, bottom}};
    dc.DrawPolygon(4, column, 0, 0, wxODDEVEN_RULE);

    // Length at the bottom, gradient in the middle, altitude at the top of
    // the column, each shrunk to fit its band.
    const struct
    {
        wxString text;
        wxColour colour;
        int top, align;
    } labels[] = {
        {wxString::Format("%.0f", d1 - d0), *wxBLACK, r.y + 4 * r.height / 5, 0x500},
        {wxString::Format("%.0f%%", gradient), *wxWHITE, r.y + 2 * r.height / 3, 0x900},
        {wxString::Format("%.0f", a0), *wxBLACK, r.y + r.height - h1 - 1, 0x100},
    };
    for (const auto& label : labels)
    {
        SetAlign(label.align);
        DrawText(dc, label.text, wxRect(r.x + p0, label.top, p1 - p0, r.height / 5), font, label.colour, 3);
    }
}
