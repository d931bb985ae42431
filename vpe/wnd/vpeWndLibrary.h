// What the page engine's windows install at start-up: the kinds "editor",
// "vpeditor", "wndtext", "wndimage" and "banner" with their construction,
// the configuration and property dialogs and the preview's layer editor.
// It may run again: nothing is registered twice.
#pragma once

namespace vpeWndLibrary
{
void Install();
} // namespace vpeWndLibrary
