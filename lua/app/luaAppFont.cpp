#include "luaAppFont.h"

namespace
{
constexpr int kNormal = 90, kLight = 91, kBold = 92, kItalic = 93, kSlant = 94;
} // namespace

wxFont luaTools::FontOf(const vpeFont& record)
{
    const wxFontStyle style = record.style == kItalic ? wxFONTSTYLE_ITALIC
                              : record.style == kSlant ? wxFONTSTYLE_SLANT
                                                       : wxFONTSTYLE_NORMAL;
    const wxFontWeight weight = record.weight == kBold   ? wxFONTWEIGHT_BOLD
                                : record.weight == kLight ? wxFONTWEIGHT_LIGHT
                                                          : wxFONTWEIGHT_NORMAL;
    wxFontInfo info(record.size > 0 ? record.size : 9);
    if (!record.face.empty())
        info.FaceName(record.face);
    return wxFont(info.Style(style).Weight(weight).Underlined(record.underlined));
}

vpeFont luaTools::RecordOf(const wxFont& font, const wxColour& colour)
{
    vpeFont record;
    if (!font.IsOk())
        return record;
    record.face = font.GetFaceName();
    record.size = font.GetPointSize();
    record.weight = font.GetWeight() == wxFONTWEIGHT_BOLD    ? kBold
                    : font.GetWeight() == wxFONTWEIGHT_LIGHT ? kLight
                                                             : kNormal;
    record.style = font.GetStyle() == wxFONTSTYLE_ITALIC  ? kItalic
                   : font.GetStyle() == wxFONTSTYLE_SLANT ? kSlant
                                                          : kNormal;
    record.underlined = font.GetUnderlined();
    if (colour.IsOk())
        record.colour = vpeColor(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
    return record;
}
