// What the device dialogs share: the application's settings document, which
// holds "main/devices" (its saves are advDeviceList::Save).
#pragma once

class advXmlDocument;

namespace advDeviceDialogs
{
// The application's settings document; null without application.
advXmlDocument* Settings();
} // namespace advDeviceDialogs
