/*
 * Fixes the framework's paint colours when the object is built and hands them out as four indexed
 * themes. The background gradient is painted from theme 0, while GetBaseColour asks the system
 * again at each call, so a later change of the desktop's colours reaches that result but not the
 * stored themes.
 */
#include "advArtProvider.h"

#include <wx/dc.h>
#include <wx/settings.h>

advArtProvider::advArtProvider()
    : m_text(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)),
      m_highlightText(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT))
{
    // Non-virtual on purpose: a subclass is not built yet.
    const wxColour base = BaseColourOf(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_themes[0] = {base.ChangeLightness(150), base.ChangeLightness(90), wxDOWN, *wxBLACK};
    // Themes 1 to 3 have a null end colour, which marks a plain fill.
    m_themes[1] = {*wxWHITE, wxNullColour, wxDOWN, *wxBLACK};
    m_themes[2] = {wxColour(235, 235, 235), wxNullColour, wxDOWN, *wxBLACK};
    m_themes[3] = {wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), wxNullColour, wxDOWN, m_highlightText};
}

void advArtProvider::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    const Theme& theme = m_themes[0];
    dc.GradientFillLinear(rect, theme.gradientStart, theme.gradientEnd,
                          static_cast<wxDirection>(theme.gradientDirection));
}

wxColour advArtProvider::GetBaseColour() { return BaseColourOf(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)); }

wxColour advArtProvider::BaseColourOf(const wxColour& buttonFace)
{
    const int sum = buttonFace.Red() + buttonFace.Green() + buttonFace.Blue();
    // A face of 240, 240, 240 adds up to 720 and is darkened; 235, 235, 235 gives exactly 705 and
    // stays.
    return sum > 705 ? buttonFace.ChangeLightness(92) : buttonFace;
}

const advArtProvider::Theme* advArtProvider::GetTheme(int index) const
{
    return index >= 0 && index < THEME_COUNT ? &m_themes[index] : nullptr;
}

void advArtProvider::SetTheme(int index, const Theme& theme)
{
    if (index >= 0 && index < THEME_COUNT)
        m_themes[index] = theme;
}
