// The device libraries of the application hosts (luaApp): "device", with
// which a script opens, closes and unloads further devices, and "serial",
// with which it drives a serial port and receives its events; the event
// types SERIAL and SERIAL_PULSE of the table eventType; and the hosts of
// device scripts, application hosts bound to the device's owner window.
//
// Script objects of both libraries are checked handles: one whose device or
// port is gone answers the function's failure value and writes one line to
// the host's sink. A port belongs to the state that opened it: closing that
// state closes its ports. A device belongs to the bus of its window: closing
// one whose script is running (its own, for instance) frees its host only
// once the call under way has returned.
#pragma once

namespace luaDevice
{
// Installs both libraries into luaLibraries, names the event types and
// sets the device host maker. Once at start-up (tests: before the hosts).
void Install();
} // namespace luaDevice
