// advTools: colour blending for gradients (needs the window library's colours).
#include <wx/colour.h>

#include "advTools.h"

void advTools::BlendColour(const wxColour& from, const wxColour& to, int step, int steps, wxColour& out)
{
    if (!Assert(steps > 0))
    {
        out.Set(to.Red(), to.Green(), to.Blue(), wxALPHA_OPAQUE);
        return;
    }
    auto blend = [step, steps](int a, int b) { return a + (b - a) * step / steps; };
    out.Set(static_cast<unsigned char>(blend(from.Red(), to.Red())),
            static_cast<unsigned char>(blend(from.Green(), to.Green())),
            static_cast<unsigned char>(blend(from.Blue(), to.Blue())), wxALPHA_OPAQUE);
}

void advTools::BlendColourPair(const wxColour& from, const wxColour& to, int step, int steps, wxColour& first,
                               wxColour& second)
{
    BlendColour(from, to, step, steps, first);
    BlendColour(from, to, step + 1, steps, second);
}

wxColour advTools::ColourFromRGBA(const unsigned char rgba[4])
{
    return wxColour(rgba[0], rgba[1], rgba[2], rgba[3]);
}
