/*
 * Translates colours and fonts between the page records and the toolkit, and points fontconfig at
 * the layout fonts. Both font converters go through the weight and style helpers or the constants
 * below, so a record holds only these codes after a conversion from a font. Weights lose detail on
 * the way in, since many toolkit values share one code. The font configuration is the one part
 * that touches the process, through its environment.
 */
#include "vpeConvert.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace vpeConvert
{
// 93 is both the heaviest weight and the italic style, so a code has a meaning only together with
// its field.
constexpr int kNormal = 90, kLight = 91, kBold = 92, kHeaviest = 93, kItalic = 93, kSlant = 94;
} // namespace vpeConvert

wxColour vpeToColour(const vpeColor& colour)
{
    return wxColour(colour.red, colour.green, colour.blue, colour.alpha);
}

vpeColor vpeFromColour(const wxColour& colour)
{
    // An unset colour (a pen or brush without one) reads as the default.
    return colour.IsOk() ? vpeColor(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()) : vpeColor();
}

wxFontWeight vpeWeightToWx(int weight)
{
    using namespace vpeConvert;
    switch (weight)
    {
    case kLight: return wxFONTWEIGHT_LIGHT;
    case kBold: return wxFONTWEIGHT_BOLD;
    case kHeaviest: return wxFONTWEIGHT_MAX;
    default: return wxFONTWEIGHT_NORMAL;
    }
}

// The tests run from the top down and the first match wins: 1000 gives 93, 700 gives 92, 300 gives
// 91. What is left, such as 500 or a value of zero or less, is normal.
int vpeWeightFromWx(int numericWeight)
{
    using namespace vpeConvert;
    // The toolkit counts weights 100 to 1000; the record knows four of them.
    if (numericWeight >= wxFONTWEIGHT_MAX)
        return kHeaviest;
    if (numericWeight >= wxFONTWEIGHT_SEMIBOLD)
        return kBold;
    if (numericWeight > 0 && numericWeight <= wxFONTWEIGHT_LIGHT)
        return kLight;
    return kNormal;
}

wxFontStyle vpeStyleToWx(int style)
{
    using namespace vpeConvert;
    return style == kItalic ? wxFONTSTYLE_ITALIC : style == kSlant ? wxFONTSTYLE_SLANT : wxFONTSTYLE_NORMAL;
}

wxFont vpeFontToWx(const vpeFont& record)
{
    wxFontInfo info(record.size > 0 ? record.size : 9);
    if (!record.face.empty())
        info.FaceName(record.face);
    return wxFont(
        info.Style(vpeStyleToWx(record.style)).Weight(vpeWeightToWx(record.weight)).Underlined(record.underlined));
}

void vpeFontFromWx(const wxFont& font, vpeFont& record)
{
    using namespace vpeConvert;
    if (!font.IsOk())
        return;
    record.face = font.GetFaceName();
    record.size = font.GetPointSize();
    record.weight = vpeWeightFromWx(font.GetNumericWeight());
    record.style = font.GetStyle() == wxFONTSTYLE_ITALIC  ? kItalic
                   : font.GetStyle() == wxFONTSTYLE_SLANT ? kSlant
                                                          : kNormal;
    record.underlined = font.GetUnderlined();
}

bool vpeUseLayoutFonts(const wxString& resourceFolder)
{
    wxFileName file(resourceFolder, "fonts.conf");
    file.AppendDir("fonts");
    // The variable outlives this call, so a relative path would stop matching once the working
    // directory changed.
    file.MakeAbsolute();
    if (!file.FileExists())
        return false;
    wxString current;
    // A variable that is set but empty counts as unset.
    if (!wxGetEnv("FONTCONFIG_FILE", &current) || current.empty())
        wxSetEnv("FONTCONFIG_FILE", file.GetFullPath());
    return true;
}
