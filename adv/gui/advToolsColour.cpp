// advTools: colour blending for gradients (needs the window library's colours).
#include <wx/colour.h>

#include "advTools.h"

// Blends colours for gradients by packing each into 0xRRGGBB, mixing them with BlendRGB and
// unpacking the bytes; red 255, green 128, blue 0 packs to 0xFF8000. Input alpha is ignored and
// the blend is opaque.
void advTools::BlendColour(const wxColour& from, const wxColour& to, int step, int steps, wxColour& out)
{
    const uint32_t blended = BlendRGB(static_cast<uint32_t>(from.Red()) << 16 | from.Green() << 8 | from.Blue(),
                                      static_cast<uint32_t>(to.Red()) << 16 | to.Green() << 8 | to.Blue(), step, steps);
    out.Set(static_cast<unsigned char>(blended >> 16), static_cast<unsigned char>(blended >> 8),
            static_cast<unsigned char>(blended), wxALPHA_OPAQUE);
}

void advTools::BlendColourPair(const wxColour& from, const wxColour& to, int step, int steps, wxColour& first,
                               wxColour& second)
{
    BlendColour(from, to, step, steps, first);
    // Using step + 1 makes this colour the first one of the next pair, so neighbouring bands meet
    // without a jump.
    BlendColour(from, to, step + 1, steps, second);
}

wxColour advTools::ColourFromRGBA(const unsigned char rgba[4])
{
    return wxColour(rgba[0], rgba[1], rgba[2], rgba[3]);
}
