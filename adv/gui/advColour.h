// The program's fixed palette of 31 colours, shared by grids, timing panes,
// display boards, printed pages and windows. Thirty have a text name, which
// the page engine reads (without case) and writes; Pink has none. The plain
// names are not the window library's colours of the same name: "Red" is
// (192, 0, 0), full red is "LtRed".
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

namespace advColour
{
inline const wxColour Black(0, 0, 0);
inline const wxColour DkGray(128, 128, 128);
inline const wxColour Gray(192, 192, 192);
inline const wxColour LtGray(230, 230, 230);
inline const wxColour White(255, 255, 255);
inline const wxColour DkRed(128, 0, 0);
inline const wxColour Red(192, 0, 0);
inline const wxColour LtRed(255, 0, 0);
inline const wxColour DkOrange(255, 64, 0);
inline const wxColour Orange(255, 128, 0);
inline const wxColour LtOrange(255, 192, 0);
inline const wxColour DkYellow(224, 224, 0);
inline const wxColour Yellow(242, 242, 0);
inline const wxColour LtYellow(255, 255, 0);
inline const wxColour DkGreen(0, 128, 0);
inline const wxColour Green(0, 192, 0);
inline const wxColour LtGreen(0, 255, 0);
inline const wxColour HiGreen(0, 255, 128);
inline const wxColour BlueGreen(0, 128, 128);
inline const wxColour Olive(128, 128, 0);
inline const wxColour Brown(128, 80, 0);
inline const wxColour DkBlue(0, 0, 128);
inline const wxColour Blue(0, 0, 255);
inline const wxColour LtBlue(0, 128, 255);
inline const wxColour LtLtBlue(0, 160, 255);
inline const wxColour HiBlue(0, 192, 255);
inline const wxColour Cyan(0, 255, 255);
inline const wxColour DkPurple(128, 0, 128);
inline const wxColour Purple(192, 0, 192);
inline const wxColour Magenta(255, 0, 255);
inline const wxColour Pink(255, 0, 128);

struct Named
{
    const char* name;
    const wxColour* colour;
};
// The thirty named colours, in the order names are tried.
extern const Named kNamed[30];
// The colour of a name (compared without case); false when none.
bool FromName(const wxString& name, wxColour& colour);
// The first name of the colour (alpha ignored); empty when it has none.
wxString ToName(const wxColour& colour);
} // namespace advColour
