// Which picture of the desktop's icon theme stands for a picture of the
// resource folder. Menus and tool bars show the theme's pictures, so that a
// user meets the icons of the desktop's own programs (open, save, print,
// settings, exit ...); a picture whose meaning no theme name carries (the
// federations' and the maker's logos, timing marks) keeps the resource file.
// The names are those of the freedesktop icon naming specification, which
// every desktop theme provides.
#pragma once

#include <wx/string.h>

namespace advIconTheme
{
// The theme name for a resource picture named "<n>x<n>_<stem>.png" (also
// with the "vpe" prefix): "16x16_save.png" gives "document-save". Empty for
// a stem without theme picture, for a path ("./res/...", "/...") and for a
// name without size.
wxString NameOf(const wxString& picture);
// The edge in pixels the picture's name gives ("32x32_quit.png": 32); 0
// when the name carries no square size.
int SizeOf(const wxString& picture);
} // namespace advIconTheme
