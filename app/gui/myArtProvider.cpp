/*
 * Fills the edition's three themes, then copies the active one's gradient into the framework's
 * theme 0.
 */
#include "myArtProvider.h"

myArtProvider::myArtProvider()
    : m_own{{*wxWHITE, wxColour(8, 159, 224), wxColour(46, 106, 186), 128},
            {*wxWHITE, wxColour(204, 32, 28), wxColour(228, 33, 34), 128},
            {*wxWHITE, wxColour(25, 49, 113), wxColour(113, 156, 214), 128}}
{
    // The framework's own backgrounds take the active theme's gradient.
    const OwnTheme& active = m_own[ACTIVE_THEME - 1];
    // A full copy, so theme 0 keeps its other fields.
    Theme theme = *GetTheme(0);
    theme.gradientStart = active.start;
    theme.gradientEnd = active.end;
    SetTheme(0, theme);
}
