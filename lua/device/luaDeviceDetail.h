// What the units of the device libraries share.
#pragma once

#include <wx/string.h>

struct lua_State;

namespace luaDeviceDetail
{
// The opening functions of the libraries "device" and "serial".
void OpenDevice(lua_State* state);
void OpenSerial(lua_State* state);
// One line to the sink of the state's host (else the main sink): the
// object of a script handle is gone.
void ReportGone(lua_State* state, const wxString& function);
} // namespace luaDeviceDetail
