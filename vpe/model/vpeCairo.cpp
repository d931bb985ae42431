/*
 * Gives drawing code the cairo context behind a wxDC and hands wxColour values to cairo. Callers
 * of ContextOf must be ready for null, the answer on builds other than GTK 3.
 */
#include "vpeCairo.h"

#include <cairo.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/graphics.h>

namespace vpeCairo
{
_cairo* ContextOf(wxDC& dc)
{
#ifdef __WXGTK3__
    // An axis whose logical coordinates fall as device ones rise is mirrored.
    constexpr wxCoord kUnit = 1 << 16;
    wxGraphicsContext* graphics = dc.GetGraphicsContext();
    // The probe distance is large so that rounding under a zoomed scale does not make both
    // positions equal.
    if (!graphics || graphics->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer() ||
        dc.GetLayoutDirection() == wxLayout_RightToLeft || dc.DeviceToLogicalX(kUnit) <= dc.DeviceToLogicalX(0) ||
        dc.DeviceToLogicalY(kUnit) <= dc.DeviceToLogicalY(0))
        return nullptr;
    // The graphics context owns this cairo context; the caller must not destroy it.
    return static_cast<cairo_t*>(graphics->GetNativeContext());
#else
    (void)dc;
    return nullptr;
#endif
}

void SetSource(_cairo* cairo, const wxColour& colour)
{
    // Channels go from 0..255 to cairo's 0..1: 51 gives 0.2.
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
}

void AddStop(_cairo_pattern* pattern, double offset, const wxColour& colour)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.Red() / 255.0, colour.Green() / 255.0,
                                      colour.Blue() / 255.0, colour.Alpha() / 255.0);
}
} // namespace vpeCairo
