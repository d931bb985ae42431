// What the widget library installs at start-up: the construction record's
// vocabulary with its own kinds, the kinds of the entry controls and of the
// combo over a table, and the window operations the template engine places
// windows with. It may run again: nothing is registered twice.
#pragma once

namespace advGuiLibrary
{
void Install();
} // namespace advGuiLibrary
