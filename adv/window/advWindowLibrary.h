// What the window bases install at start-up: their vocabulary (the record's
// tables, the "panel" kind, the menu attribute table) and the server login
// dialog of the windowed prompt service. It may run again: nothing is
// registered twice.
#pragma once

namespace advWindowLibrary
{
void Install();
} // namespace advWindowLibrary
