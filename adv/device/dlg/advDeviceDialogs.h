// What the device dialogs share: the application's settings document, which
// holds "main/devices", and its save after every applied change.
#pragma once

class advXmlDocument;

namespace advDeviceDialogs
{
// The application's settings document; null without application.
advXmlDocument* Settings();
// Saves the settings file (replaced atomically). A failure leaves the
// previous file, reports its line and tells the user in an error box; the
// document keeps the change.
bool SaveSettings();
} // namespace advDeviceDialogs
