// The page model's font records and the window library's fonts, both ways.
// The records keep the window library's old numbering: weights 90 normal,
// 91 light, 92 bold; styles 90 normal, 93 italic, 94 slant.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include "vpeConvert.h"

namespace luaTools
{
// Size 9 when the record gives none; the default face when it names none.
wxFont FontOf(const vpeFont& record);
// The record of a font (an empty record for an invalid font), with the
// colour when it is valid.
vpeFont RecordOf(const wxFont& font, const wxColour& colour);
} // namespace luaTools
