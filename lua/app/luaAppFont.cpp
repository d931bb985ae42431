/*
 * Both directions rest on the vpe conversion functions; RecordOf screens out an invalid font or
 * colour before converting.
 */
#include "luaAppFont.h"

wxFont luaTools::FontOf(const vpeFont& record)
{
    return vpeFontToWx(record);
}

vpeFont luaTools::RecordOf(const wxFont& font, const wxColour& colour)
{
    vpeFont record;
    if (!font.IsOk())
        return record;
    vpeFontFromWx(font, record);
    if (colour.IsOk())
        record.colour = vpeFromColour(colour);
    return record;
}
