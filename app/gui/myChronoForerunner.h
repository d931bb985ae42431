// What the timing window takes from the forerunner windows: its side pane
// "chrono_panel_info_ouverture" made as the forerunner information pane
// (`chronoPanelInfoOuverture`; the other side panes go to the maker installed
// before), and its command 6034 opening the forerunner dialog (`dialogOuvreur`)
// modally on the window's database and run, after which the window sends the
// forerunners' new best base time. Installed at start-up (myLibraries).
#pragma once

namespace myChronoForerunner
{
void Install();
} // namespace myChronoForerunner
