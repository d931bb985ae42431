// The edition's look: its name and logos, and the colour theme (text colour
// and a two-colour gradient) of banners, tool bars, the status and
// navigation panels and the report pages. One instance, created at start-up
// and registered as the framework's theme.
#pragma once

#include "advArtProvider.h"

class myArtProvider : public advArtProvider
{
public:
    static constexpr int THEMES = 3;
    static constexpr int ACTIVE_THEME = 3; // 1 to 3

    // The edition's themes; the framework's controls paint with the active
    // one's gradient.
    myArtProvider();

    // Copies of the active theme's values.
    wxColour GetColourText() const { return m_own[ACTIVE_THEME - 1].text; }
    wxColour GetColourGradientStart() const { return m_own[ACTIVE_THEME - 1].start; }
    wxColour GetColourGradientEnd() const { return m_own[ACTIVE_THEME - 1].end; }
    int GetThemeLevel() const { return m_own[ACTIVE_THEME - 1].level; }

    // The edition's constants.
    static wxString GetAppName() { return "Tornbek"; }
    static wxString GetLogoSoft16() { return "./res/16x16_zdpl.png"; }
    static wxString GetLogoSoft24() { return "./res/24x24_zdpl.png"; }
    static wxString GetLogoSoft32() { return "./res/32x32_zdpl.png"; }
    static wxString GetLogoImage() { return "Tornbek.jpg"; }

private:
    struct OwnTheme
    {
        wxColour text, start, end;
        int level;
    };
    OwnTheme m_own[THEMES];
};
