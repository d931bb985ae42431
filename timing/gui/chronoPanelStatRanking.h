// The run statistics pane of the timing window ("Stat. Classement"): six
// counters of the run being timed (competitors, with a run time, absent,
// abandoned, disqualified, without time). It asks the timing window for the
// counts once ("<stat_ranking_load>") and then shows every "<stat_ranking>"
// the window sends after a time changed. The counters are the text objects
// "total", "ok", "dns", "dnf", "dsq" and "ko" of the layout
// "chrono_stat_ranking" of "./res/res.xml", drawn by a page banner.
// Main thread only.
#pragma once

#include "advPanel.h"

class advNotificationServer;
class luaTable;
class vpeBanner;

class chronoPanelStatRanking : public advPanel
{
public:
    chronoPanelStatRanking() = default;
    // The context's parent is the timing window.
    explicit chronoPanelStatRanking(const advContext& context);
    ~chronoPanelStatRanking() override;

    bool OnStatRanking(const wxString& key, luaTable* record, luaTable* reply);
    // Writes the six counts of the record (0 for a missing one); false
    // without bus, record or layout.
    bool ShowCounts(luaTable* record);
    // The text of a counter, empty when the layout has none.
    wxString GetCountText(const wxString& name) const;
    vpeBanner* GetBanner() const { return m_banner; }

private:
    advNotificationServer* Bus() const;

    vpeBanner* m_banner = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(chronoPanelStatRanking);
};
