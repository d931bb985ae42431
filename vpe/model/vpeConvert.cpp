#include "vpeConvert.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace vpeConvert
{
constexpr int kNormal = 90, kLight = 91, kBold = 92, kItalic = 93, kSlant = 94;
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
    return weight == kBold ? wxFONTWEIGHT_BOLD : weight == kLight ? wxFONTWEIGHT_LIGHT : wxFONTWEIGHT_NORMAL;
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
    record.weight = font.GetWeight() == wxFONTWEIGHT_BOLD    ? kBold
                    : font.GetWeight() == wxFONTWEIGHT_LIGHT ? kLight
                                                             : kNormal;
    record.style = font.GetStyle() == wxFONTSTYLE_ITALIC  ? kItalic
                   : font.GetStyle() == wxFONTSTYLE_SLANT ? kSlant
                                                          : kNormal;
    record.underlined = font.GetUnderlined();
}

bool vpeUseLayoutFonts(const wxString& resourceFolder)
{
    wxFileName file(resourceFolder, "fonts.conf");
    file.AppendDir("fonts");
    file.MakeAbsolute();
    if (!file.FileExists())
        return false;
    wxString current;
    if (!wxGetEnv("FONTCONFIG_FILE", &current) || current.empty())
        wxSetEnv("FONTCONFIG_FILE", file.GetFullPath());
    return true;
}
