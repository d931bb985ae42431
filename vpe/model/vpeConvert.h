// The page model's colour and font records as the window library's colours
// and fonts, both ways. Font records keep the window library's old
// numbering: weights 90 normal, 91 light, 92 bold, 93 heaviest; styles
// 90 normal, 93 italic, 94 slant.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

#include "vpeContext.h"

wxColour vpeToColour(const vpeColor& colour);
vpeColor vpeFromColour(const wxColour& colour);
// A record's weight and style codes (normal for any other code); weight 93
// ("max") is the toolkit's heaviest.
wxFontWeight vpeWeightToWx(int weight);
// The record's weight code of a toolkit numeric weight (100 to 1000): 93 from
// the heaviest, 92 from semi-bold, 91 up to light, else 90.
int vpeWeightFromWx(int numericWeight);
wxFontStyle vpeStyleToWx(int style);
// Size 9 when the record gives none; the default face when it names none.
wxFont vpeFontToWx(const vpeFont& record);
// Face, point size, weight, style and underline of a font into the record
// (the record's other fields stay); nothing for an invalid font.
void vpeFontFromWx(const wxFont& font, vpeFont& record);

// Binds the faces page layouts name ("Arial", "Arial Narrow", "Calibri",
// "Consolas") to metric-compatible free faces through the fontconfig file
// "fonts/fonts.conf" of the resource folder, so that text measures alike on
// every machine. Must run before the window library starts; keeps a
// configuration the environment already names. False when the file is
// missing.
bool vpeUseLayoutFonts(const wxString& resourceFolder);
