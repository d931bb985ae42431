// The forerunner information pane of the timing window: the forerunner whose
// base time is the run's reference (identity, handicap, time, base time) and
// the medal thresholds that follow from it (name, percentage, time of each
// medal). It holds no data: it asks the timing window for the tables
// "forerunner" ("<forerunner_load>") and "medals" ("<medals_load>") on the
// frame's bus, without relay, writes them into the named text objects of its
// layout (the panel "chrono_info_ouverture" of "./res/res.xml", drawn by a
// page banner; the Lua global "nb_columns" is the medal table's column count
// when the layout is loaded), and asks again on every
// "<forerunner_best_base_time>". Main thread only.
#pragma once

#include "advPanel.h"

class advNotificationServer;
class luaAppConsole;
class luaTable;
class sqlTable;
class vpeBanner;

class chronoPanelInfoOuverture : public advPanel
{
public:
    // The context's parent is the timing window.
    explicit chronoPanelInfoOuverture(const advContext& context);
    ~chronoPanelInfoOuverture() override;

    // Writes the table's row 0 into the four forerunner texts (empty texts
    // without rows); a failed check without table or texts.
    void ShowForerunner(sqlTable* table);
    // Column i's label, row 0 and row 1 into "label"i, "pourcentage"i and
    // "temps"i, each when it exists.
    void ShowMedals(sqlTable* table);
    // Both tables asked again and shown; consumed.
    bool OnForerunnerBestBaseTime(const wxString& key, luaTable* payload, luaTable* reply);

    // The text of the layout's text object, empty when there is none.
    wxString GetObjectText(const wxString& name) const;
    bool HasObject(const wxString& name) const;
    luaAppConsole* GetLayoutConsole() const;
    vpeBanner* GetBanner() const { return m_banner; }

private:
    // Sends the request; with an answer holding the table, shows it.
    void Refresh();
    bool Request(const wxString& key, luaTable& reply);
    // The bus of the frame the pane is in, null without one.
    advNotificationServer* Bus();

    vpeBanner* m_banner = nullptr;
};
