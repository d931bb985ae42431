// The application's own functions in every application script host: the
// picture paths of "app" (nation flags and ski-school medals). The
// application installs them with its window functions (myAppLuaWnd).
#pragma once

#include <wx/string.h>

struct lua_State;

namespace myAppLua
{
// Adds them to the state's "app" table (made when missing).
void Open(lua_State* state);
// The picture of a nation code ("./logo/flags/<CODE>.png"), else the
// blank flag.
wxString ImageNation(const wxString& code);
// The picture of a medal or test code ("./res/qrx/vg-<code>.png"), else
// the blank medal.
wxString ImageMedailleQRX(const wxString& code);
} // namespace myAppLua
