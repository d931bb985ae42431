/*
 * Shows a race's penalty figures in a dialog whose layout comes from a resource file, and turns
 * the edited parameters into a computed penalty and a printed report. The common constructor fills
 * the controls, and the alpine and nordic classes add their own "Valider" binding. Validate then
 * reads the parameters back into a luaTable, which goes through the computation and on to the
 * report. The report is opened through PenaltyReportHook, so Install must have run first;
 * otherwise an error line replaces the report.
 */
#include "dialogPenaParam.h"

#include <lua.hpp>
#include <wx/accel.h>
#include <wx/grid.h>

#include "advAuiFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advGrid.h"
#include "advGridTableBase.h"
#include "advMessage.h"
#include "advPanelMessage.h"
#include "advTemplate.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaTable.h"
#include "myBase.h"
#include "myPenaltyProposal.h"
#include "sqlEngine.h"
#include "sqlTable.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace
{
advContext PenaltyRecord(const advContext& context)
{
    // The caller's context is const, so the settings go on a copy. The label is provisional: the
    // constructor replaces it with the race's title once the base is known.
    advContext copy(context);
    copy.SetLabel(wxString::FromUTF8("Calcul de la Pénalité"))
        .SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
        .SetSizeWH(640, -1);
    return copy;
}
} // namespace

wxString dialogPenaParam::ReportCaption(const wxString& file)
{
    return file + " : edition/report (id=penalite)";
}

bool dialogPenaParam::RunReport(advTemplateConsole& tpl, const wxString& file, const myBase& base, luaTable& params)
{
    luaAppConsole* console = tpl.GetLuaConsole(true);
    if (!advTools::Assert(console != nullptr))
        return false;
    // The points are computed again on a copy, so the dialog's own base keeps its values. The copy
    // is not deleted here because kOwnsBase hands it to the script's state.
    auto* copy = new myBase(base);
    // Without a "body" table the points are left as they are and the report still runs.
    if (sqlTable* body = copy->GetTable("body"))
        copy->CalculPointsColonne(body, "Tps", "Pts");
    lua_State* state = console->GetState();
    // The push leaves the base on the Lua stack and lua_setglobal pops it. Both globals must be in
    // place before the template is loaded, since its scripts may read them.
    luaTools::PushSqlBaseEngine(state, sqlBaseEngine::kOwnsBase, copy, copy->GetEngine());
    lua_setglobal(state, "base");
    console->SetGlobalTable("params", params);
    return tpl.LoadTemplateReportXML(file, "edition/report", "id", "penalite");
}

bool dialogPenaParam::OpenReport(wxWindow* parent, const wxString& file, const wxString& caption, myBase& base,
                                 luaTable& params)
{
    vpeFrame* frame = vpeFrame::NewMaximized(advContext().SetParent(parent).SetLabel(caption));
    vpeEditor* editor = frame ? frame->GetEditor(false) : nullptr;
    advTemplateConsole* layout = editor ? editor->GetTemplate(true) : nullptr;
    // This return comes before the progress bar is opened, so there is none to close.
    if (!layout)
        return false;
    frame->OpenProgressBar(wxString::FromUTF8("Préparation Edition ") + caption + " ...", 100);
    // The result is kept rather than returned at once, so that the progress bar is closed and the
    // frame redrawn after a failure too.
    const bool done = RunReport(*layout, file, base, params);
    frame->CloseProgressBar(wxString::FromUTF8("Prêt"));
    frame->Refresh();
    return done;
}

void dialogPenaParam::Install()
{
    PenaltyReportHook::Set(&OpenReport);
}

dialogPenaParam::dialogPenaParam(const advContext& context, myBase* base, bool alpine)
    : advDialog(PenaltyRecord(context)), m_base(base), m_alpine(alpine)
{
    advTools::Assert(base != nullptr);
    SetIcon(advIcon(alpine ? "ski/32x32_slalom.png" : "ski/32x32_fond.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res.xml", "root/panel", "name", alpine ? "penalite_alpine_param" : "penalite_nordique_param");
    // A null base ends the construction early without failing it: the layout is loaded, but the
    // fields, keys and title are not set. Derived constructors therefore test m_base again.
    if (!m_base)
        return;
    const myPenaltyProposal::Fields fields =
        alpine ? myPenaltyProposal::Alpine(*m_base) : myPenaltyProposal::Nordic(*m_base);
    if (advTemplateConsole* layout = GetTemplate(false))
    {
        // Each key is the name of a control in the layout.
        const std::pair<const char*, wxString> values[] = {
            {"niveau", fields.niveau},
            {"penalite_calculee", fields.penalite_calculee},
            {"penalite_appliquee", fields.penalite_appliquee},
            {"valeur_f", fields.valeur_f},
            {"additif_circuit", fields.additif_circuit},
            {"penalite_minimale", fields.penalite_minimale},
            {"penalite_maximale", fields.penalite_maximale},
            {"valeur_correction", fields.valeur_correction},
            {"note_forfaitaire", fields.note_forfaitaire},
        };
        // A name without a control is skipped, so the one list serves both the alpine and the
        // nordic layout.
        for (const auto& [name, value] : values)
            if (wxObject* control = layout->GetObjectByName(name))
                advTemplate::SetValueOfObject(control, value);
    }
    if (auto* toolBar = GetTemplateObject<advToolBar>("tb"))
    {
        advDialog::AddValidateCancelTools(toolBar);
    }
    // Only cancelling is bound here; wxID_OK is bound by each derived class to its own OnValider.
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    SetValidateCancelKeys();
    Fit();
    Centre(wxBOTH);
    SetTitle(myPenaltyProposal::Title(*m_base));
}

void dialogPenaParam::Validate(wxCommandEvent&)
{
    if (!advTools::Assert(m_base != nullptr))
        return;
    advTemplateConsole* layout = GetTemplate(false);
    // A control that the layout lacks reads as an empty text.
    const auto read = [layout](const char* name) {
        wxObject* field = layout ? layout->GetObjectByName(name) : nullptr;
        return field ? advTemplate::GetValueOfObject(field) : wxString();
    };
    // Only the six parameters are read back. The level and the calculated and applied penalties
    // stay empty in this structure.
    myPenaltyProposal::Fields fields;
    fields.valeur_f = read("valeur_f");
    fields.additif_circuit = read("additif_circuit");
    fields.penalite_minimale = read("penalite_minimale");
    fields.penalite_maximale = read("penalite_maximale");
    fields.valeur_correction = read("valeur_correction");
    fields.note_forfaitaire = read("note_forfaitaire");
    luaTable params;
    myPenaltyProposal::FillParams(params, fields, m_alpine);
    advMessage* sink = advAuiFrame::FindAuiMessageFocus(this, false);
    // The same table carries the parameters in and the results out, so it must be the one later
    // given to the report.
    const bool computed =
        m_alpine ? m_base->CalculPenaliteAlpine(params, sink) : m_base->CalculPenaliteNordique(params, sink);
    if (!computed)
        return;
    const wxString file = m_alpine ? "./edition/editionALP.xml" : "./edition/editionFOND.xml";
    if (PenaltyReportOpener open = PenaltyReportHook::Get())
        open(this, file, ReportCaption(file), *m_base, params);
    else
        advMessage::SafeAddLineError(sink, "Edition indisponible : " + ReportCaption(file));
}

dialogPenaAlpineParam::dialogPenaAlpineParam(const advContext& context, myBase* base)
    : dialogPenaParam(context, base, true)
{
    // Bound before the test on the base, so the command reaches Validate in either case, and
    // Validate does its own check.
    Bind(wxEVT_MENU, &dialogPenaAlpineParam::OnValider, this, wxID_OK);
    if (!m_base)
        return;
    // The rows belong to this dialog and the grid's model only borrows them, so they must stay
    // alive as long as the grid can draw.
    m_adders = myPenaltyProposal::AdderRows(*m_base);
    if (auto* grid = GetTemplateObject<advGrid>("grid_additif_circuit"))
    {
        auto* model = new advGridTableBase(advContext());
        model->SetTable(m_adders, wxString());
        grid->SetGridTable(model, true, wxGrid::wxGridSelectRows);
        // The adders are there to be consulted: whole rows can be selected, but no cell can be
        // changed.
        grid->EnableEditing(false);
    }
}

dialogPenaAlpineParam::~dialogPenaAlpineParam()
{
    // The grid goes after this with the dialog's children; its model reads
    // the table only to draw, and drops nothing of it.
    delete m_adders;
}

dialogPenaNordiqueParam::dialogPenaNordiqueParam(const advContext& context, myBase* base)
    : dialogPenaParam(context, base, false)
{
    Bind(wxEVT_MENU, &dialogPenaNordiqueParam::OnValider, this, wxID_OK);
}
