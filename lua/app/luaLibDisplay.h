// The script library "display": the monitors attached to the computer, as
// the window bases see them (advDisplayList). A display object names one
// display by its index; it reads the display's current state at each call,
// and answers the failure value once deleted or once no display has that
// index any more. Main thread only.
#pragma once

namespace luaLibDisplay
{
// Installs the opener of luaLibrary::Display.
void Install();
} // namespace luaLibDisplay
