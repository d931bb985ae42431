// The colour theme and the colour blending of gradients.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "advArtProvider.h"
#include "advTools.h"
#include "testSupport.h"

// Pins down the theme colours and gradient arithmetic through the static helpers and one
// registered theme object. A pale button face is first darkened into a base colour, the two
// gradient ends are derived from that base, and DrawBackground then paints between them. The last
// case checks the step-by-step blending on its own, with results worked out by hand.
TEST(advArtProvider, PaleButtonFacesAreDarkened)
{
    // The channel sum decides, not a single channel: 240+240+100 is 580, so that colour is kept
    // although two of its channels exceed 235.
    struct Case
    {
        wxColour face;
        bool darkened;
    } cases[] = {
        {wxColour(255, 255, 255), true}, // 765
        {wxColour(236, 235, 235), true}, // 706
        {wxColour(235, 235, 235), false}, // 705: kept
        {wxColour(240, 240, 100), false},
        {wxColour(0, 0, 0), false},
    };
    for (const auto& c : cases)
    {
        const wxColour base = advArtProvider::BaseColourOf(c.face);
        EXPECT_EQ(base, c.darkened ? c.face.ChangeLightness(92) : c.face) << c.face.GetAsString().ToStdString();
    }
    EXPECT_EQ(advArtProvider::BaseColourOf(*wxWHITE), wxColour(*wxWHITE).ChangeLightness(92));
}

TEST(advArtProvider, ThemesFromTheSystemColours)
{
    EXPECT_EQ(advArtProvider::Get(), nullptr); // nothing registered in the tests' application
    advArtProvider theme;
    // Taken out however the case ends: the other window cases run without.
    advArtProvider::Hook::Scope registered(&theme);
    EXPECT_EQ(advArtProvider::Get(), &theme);

    const wxColour base = theme.GetBaseColour();
    EXPECT_EQ(base, advArtProvider::BaseColourOf(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    // Both ends start from the base, not from the raw system face. A lightness of 150 goes halfway
    // to white (235 becomes 245), and 90 keeps nine tenths (200 becomes 180).
    EXPECT_EQ(theme.GetColourGradientStart(), base.ChangeLightness(150));
    EXPECT_EQ(theme.GetColourGradientEnd(), base.ChangeLightness(90));
    EXPECT_EQ(theme.GetGradientDirection(), wxDOWN);
    EXPECT_EQ(theme.GetColourText(), wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    EXPECT_EQ(theme.GetColourHighlightText(), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    ASSERT_NE(theme.GetTheme(2), nullptr);
    EXPECT_EQ(theme.GetTheme(2)->gradientStart, wxColour(235, 235, 235));
    // Theme 2 has a start colour only, so code that paints with it must test the end colour with
    // IsOk first.
    EXPECT_FALSE(theme.GetTheme(2)->gradientEnd.IsOk());
    EXPECT_EQ(theme.GetTheme(1)->gradientStart, *wxWHITE);
    EXPECT_EQ(theme.GetTheme(3)->gradientStart, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    EXPECT_EQ(theme.GetTheme(3)->text, theme.GetColourHighlightText());
    // A number past the last theme gives null, so callers check the pointer before reading
    // colours.
    EXPECT_EQ(theme.GetTheme(4), nullptr);

    // The background runs from the start colour at the top to the end colour at the bottom.
    wxBitmap bitmap(10, 100);
    wxMemoryDC dc(bitmap);
    theme.DrawBackground(dc, nullptr, wxRect(0, 0, 10, 100));
    wxColour top, bottom;
    ASSERT_TRUE(dc.GetPixel(5, 0, &top));
    ASSERT_TRUE(dc.GetPixel(5, 99, &bottom));
    // Three levels of tolerance leave room for rounding in the gradient steps.
    EXPECT_NEAR(top.Red(), theme.GetColourGradientStart().Red(), 3);
    EXPECT_NEAR(bottom.Red(), theme.GetColourGradientEnd().Red(), 3);
}

TEST(advToolsColours, BlendsForGradients)
{
    wxColour out;
    // Step 1 of 4 adds a quarter of each difference: 0+25, 100-25, and 200+12.5, which is cut to
    // 212.
    advTools::BlendColour(wxColour(0, 100, 200), wxColour(100, 0, 250), 1, 4, out);
    EXPECT_EQ(out, wxColour(25, 75, 212));
    EXPECT_EQ(out.Alpha(), wxALPHA_OPAQUE);
    advTools::BlendColour(wxColour(0, 100, 200), wxColour(100, 0, 250), 4, 4, out);
    EXPECT_EQ(out, wxColour(100, 0, 250));
    wxColour first, second;
    // At step 1 of 3 the pair lies at one third and two thirds of the way: red 30 gives 10 and 20.
    advTools::BlendColourPair(*wxBLACK, wxColour(30, 60, 90), 1, 3, first, second);
    EXPECT_EQ(first, wxColour(10, 20, 30));
    EXPECT_EQ(second, wxColour(20, 40, 60));
    AssertCounter asserts;
    // Zero steps would mean a division by zero; the call asserts once and answers with the end
    // colour.
    advTools::BlendColour(*wxBLACK, *wxWHITE, 1, 0, out);
    EXPECT_EQ(out, *wxWHITE);
    EXPECT_EQ(asserts.Count(), 1);
}
