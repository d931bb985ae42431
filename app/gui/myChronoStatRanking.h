// What the timing window takes from the timing panes' library: its side pane
// "chrono_panel_stat_ranking" made as the run statistics pane
// (`chronoPanelStatRanking`; the other side panes go to the maker installed
// before). Installed at start-up (myLibraries).
#pragma once

namespace myChronoStatRanking
{
void Install();
} // namespace myChronoStatRanking
