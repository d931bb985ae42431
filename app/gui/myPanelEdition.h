// The report panel of one event: the official, supplement and personal
// edition menu files of the activity as pages, and the report a launched
// leaf asks for. Each launch works on its own copy of the competition
// database loaded with the event: the copy goes to the Lua state of the
// report (which deletes it) or is deleted at once when a question is
// cancelled. The default report builds the run's ranking as "body", asks
// the run and the maximal rank when the leaf wants them, filters, and lays
// out the leaf's report template in a preview frame; with the trace level
// 1234 it is laid out off screen and written as PDF in the data folder.
// A leaf's "action" names something else (a document, the penalty dialog,
// the team jumping report, the run's timing records, the ski-school
// statistics) and its "lua" a script run instead of a template.
//
// What the steps compute without a window is myEditionRules'. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "advHook.h"
#include "vpePanelEdition.h"

class luaApp;
class luaAppConsole;
class luaTable;
class myBase;
class sqlTable;

class myPanelEdition : public vpePanelEdition
{
public:
    // The panel over the report file ("./edition/edition<activity>.xml")
    // for the event; the reports copy `source` (null: the application's
    // current database), which must outlive the panel.
    myPanelEdition(const advContext& context, const wxString& reportFile, int event, myBase* source = nullptr);
    ~myPanelEdition() override;

    void CreatePages() override;
    bool OnLaunchReport(luaTable* record) override;

    // The default report on a copy of `database`; false when a question
    // was cancelled or nothing could be laid out.
    bool RunReport(luaTable& record, const myBase& database);
    // The same laid out off screen and written to "vpePDF.pdf" in the data
    // folder, then opened; no question asked.
    bool RunReportConsole(luaTable& record, const myBase& database);
    // The filter dialogs of a report (the race filter for two races or more,
    // else the competitor filter over "body"); false, the copy deleted and
    // set null, when cancelled.
    static bool FilterReport(luaTable& record, myBase*& copy, bool recompute);
    // The ski-school statistics laid out twice, the second time on a new
    // page; takes the copy over.
    bool RunStatQRX(luaTable& record, myBase* copy);
    void SetPageTheme(vpePanelEditionPage* page);

    const wxString& GetReportFile() const { return m_reportFile; }
    int GetEvent() const { return m_event; }
    // The script hosts of the "lua" leaves run so far (they live with the
    // panel: a script may leave windows that use its host).
    size_t GetScriptHostCount() const { return m_scripts.size(); }

    // Finishes the report body for printing (medal thresholds, race points,
    // category grouping); installed by the database model's report rules,
    // nothing when none is.
    using BodyPreparer = std::function<void(myBase& copy, luaTable& record)>;
    using BodyPreparerHook = advHook<struct myPanelEditionBodyTag, BodyPreparer>;

    // Registers the panel as the report pane of the competitor window.
    static void Install();

private:
    // A new copy of the source loaded with the panel's event for the run;
    // null without source.
    myBase* NewCopy(int run) const;
    myBase* Source() const;
    bool RunTeamJumping(luaTable& record);
    bool RunChronoSeq(luaTable& record);
    bool RunPenalty();
    bool RunScript(luaTable& record);

    wxString m_reportFile;
    int m_event = -1;
    myBase* m_source = nullptr;
    std::vector<std::unique_ptr<luaApp>> m_scripts;
};
