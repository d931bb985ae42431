// The framework's colour theme: the text colours and the background gradient
// that its own controls paint with, taken once from the desktop's system
// colours. One instance per process, created and registered by the
// application during start-up and deleted by it.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "advHook.h"

class wxDC;
class wxWindow;

class advArtProvider
{
public:
    struct Theme
    {
        wxColour gradientStart;
        wxColour gradientEnd; // null colour: no gradient
        int gradientDirection = wxDOWN;
        wxColour text;
    };
    static constexpr int THEME_COUNT = 4;

    advArtProvider();
    advArtProvider(const advArtProvider&) = delete;
    advArtProvider& operator=(const advArtProvider&) = delete;
    virtual ~advArtProvider() = default;

    // The registered instance, null before registration.
    using Hook = advHook<struct advArtProviderTag, advArtProvider*>;
    static advArtProvider* Get() { return Hook::Get(); }
    // Registers the instance (not owned) and returns the previous one.
    static advArtProvider* Set(advArtProvider* instance) { return Hook::Set(instance); }

    // Fills the rectangle with theme 0's gradient; the window is not used.
    virtual void DrawBackground(wxDC& dc, wxWindow* window, const wxRect& rect);
    // The system's button face, made darker (lightness 92) when it is too pale.
    virtual wxColour GetBaseColour();
    // The base colour rule on a given button face: a face whose red, green and
    // blue add up to more than 705 gets lightness 92.
    static wxColour BaseColourOf(const wxColour& buttonFace);

    const wxColour& GetColourText() const { return m_text; }
    const wxColour& GetColourHighlightText() const { return m_highlightText; }
    const wxColour& GetColourGradientStart() const { return m_themes[0].gradientStart; }
    const wxColour& GetColourGradientEnd() const { return m_themes[0].gradientEnd; }
    int GetGradientDirection() const { return m_themes[0].gradientDirection; }
    // Null outside 0 to 3.
    const Theme* GetTheme(int index) const;

protected:
    // An edition's theme takes the place of a framework theme (0 to 3).
    void SetTheme(int index, const Theme& theme);

private:
    wxColour m_text;
    wxColour m_highlightText;
    Theme m_themes[THEME_COUNT];
};
