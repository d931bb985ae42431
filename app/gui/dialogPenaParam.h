// The race penalty dialogs: the level, the stored penalties and the proposed
// parameters of one race (alpine: with the table of circuit adders), which
// the secretary may change before computing. "Valider" (or Enter) computes
// the penalty on the base the dialog was opened on and opens the penalty
// report; a refused computation leaves its reason in the message pane and
// the dialog as it was. The dialog stays open until "Annuler" or Escape.
#pragma once

#include <wx/string.h>

#include "advDialog.h"
#include "advHook.h"

class advContext;
class advTemplateConsole;
class luaTable;
class myBase;
class sqlTable;

// Opens the penalty report of a computation: the report file, the caption
// of its window, the dialog as parent, the base computed on and the
// parameters holding the results. Filled where the preview window is.
using PenaltyReportOpener = bool (*)(wxWindow* parent, const wxString& file, const wxString& caption, myBase& base,
                                     luaTable& params);
using PenaltyReportHook = advHook<struct dialogPenaReportTag, PenaltyReportOpener>;

class dialogPenaParam : public advDialog
{
public:
    // The window caption of a report: "<file> : edition/report (id=penalite)".
    static wxString ReportCaption(const wxString& file);
    // Runs the report "edition/report" (id "penalite") of the file on the
    // template console, with the globals "base" (a copy of the base, its
    // race points computed again, which the script's state owns) and
    // "params" (a copy of the parameters and results).
    static bool RunReport(advTemplateConsole& tpl, const wxString& file, const myBase& base, luaTable& params);
    // The report in a new maximised preview frame titled with the caption,
    // its progress shown while it is laid out; false when the frame cannot
    // be made or the report fails (the frame stays, with what was laid out).
    static bool OpenReport(wxWindow* parent, const wxString& file, const wxString& caption, myBase& base,
                           luaTable& params);
    // Makes OpenReport the opener of the penalty reports.
    static void Install();

protected:
    // Builds the common part; `alpine` chooses the icon, layout and fields.
    dialogPenaParam(const advContext& context, myBase* base, bool alpine);
    // Reads the fields, computes and, on success, opens the report.
    void Validate(wxCommandEvent& event);

    myBase* m_base;
    bool m_alpine;
};

class dialogPenaAlpineParam : public dialogPenaParam
{
public:
    dialogPenaAlpineParam(const advContext& context, myBase* base);
    ~dialogPenaAlpineParam() override;

    void OnValider(wxCommandEvent& event) { Validate(event); }

private:
    // The circuit adders shown in the grid (owned).
    sqlTable* m_adders = nullptr;
};

class dialogPenaNordiqueParam : public dialogPenaParam
{
public:
    dialogPenaNordiqueParam(const advContext& context, myBase* base);

    void OnValider(wxCommandEvent& event) { Validate(event); }
};
