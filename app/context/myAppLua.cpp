#include "myAppLua.h"

#include <lua.hpp>

#include <wx/filefn.h>

#include "advString.h"
#include "luaText.h"
#include "luaTools.h"

namespace
{
// The code as given (a missing or non-text argument counts as empty),
// trimmed, in the case the file names use; the path when that file
// exists, else the fallback.
wxString Picture(wxString code, bool upper, const wxString& prefix, const wxString& fallback)
{
    advString::TrimBoth(code);
    code = upper ? code.Upper() : code.Lower();
    // A code names a file of the folder, never another folder.
    if (code.empty() || code.find_first_of("/\\") != wxString::npos || code.Contains(".."))
        return fallback;
    const wxString path = prefix + code + ".png";
    return wxFileExists(path) ? path : fallback;
}

wxString Argument(lua_State* state)
{
    return lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNUMBER ? luaText::ValueText(state, 1)
                                                                                    : wxString();
}

int ImageNation(lua_State* state)
{
    luaText::Push(state, myAppLua::ImageNation(Argument(state)));
    return 1;
}

int ImageMedailleQRX(lua_State* state)
{
    luaText::Push(state, myAppLua::ImageMedailleQRX(Argument(state)));
    return 1;
}
} // namespace

wxString myAppLua::ImageNation(const wxString& code)
{
    return Picture(code, true, "./logo/flags/", "./logo/flags/blank.png");
}

wxString myAppLua::ImageMedailleQRX(const wxString& code)
{
    return Picture(code, false, "./res/qrx/vg-", "./res/qrx/vg-blank.png");
}

void myAppLua::Open(lua_State* state)
{
    static const luaL_Reg kFunctions[] = {
        {"ImageNation", &::ImageNation},
        {"ImageMedailleQRX", &::ImageMedailleQRX},
        {nullptr, nullptr},
    };
    if (state)
        luaTools::AddFunctions(state, "app", kFunctions, true);
}
