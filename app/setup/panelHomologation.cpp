/*
 * Lists the event's races in a matrix and lets the user put them forward, date them and open a
 * penalty calculation. Clicks from all rows reach shared handlers on the page, which get the race
 * back from the clicked control's registered name. Ticks go straight into the page's copy of the
 * base, while dates wait in their validators until Save. The penalty calculation and the printed
 * report each work on a further copy, so what they load does not disturb the tables being edited.
 */
#include "panelHomologation.h"

#include <lua.hpp>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advScrolledWindow.h"
#include "advTemplate.h"
#include "advTemplateMatrix.h"
#include "advTools.h"
#include "advValidator.h"
#include "dialogPenaParam.h"
#include "dialogReHomologation.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlBase.h"
#include "sqlEngine.h"
#include "sqlRecord.h"
#include "sqlTable.h"
#include "vpeEditor.h"
#include "vpeFrame.h"

namespace
{
// Each id is used twice, once to add the tool and once to bind its handler.
constexpr int kReHomologationTool = 5039;
constexpr int kHomologationPrintTool = 5010;
// AddRaceRow names the controls with these prefixes and RowOfControl recognises them by the same
// text, so both sides must share the constant.
const char* const kHomologationCheckPrefix = "check_homologation_";
const char* const kHomologationPenaltyPrefix = "btn_pena_";

} // namespace

// With a null base the page stays empty, without layout or handlers. Otherwise the loads come
// first, then the layout, the race rows, the transfer to the window and the bindings.
panelHomologation::panelHomologation(const advContext& context, myBase* base)
    : advPanel(context), m_base(base ? std::make_unique<myBase>(*base) : nullptr)
{
    if (!m_base)
        return;
    m_event = m_base->GetCodeEvenement();
    m_base->LoadEpreuve(m_event, -1);
    // Nulled before the load, so that transfer values brought along in the copied base are not
    // taken for this event's.
    if (sqlTable* transfer = m_base->GetTable("Epreuve_Transfert"))
        transfer->GetRecord()->SetNull(-1, true);
    m_base->LoadEpreuveTransfert(m_event);
    const wxString activity = base->GetCodeActivite();
    // Decides whether the rows have a distance column, so it must be known before the first
    // AddRaceRow.
    m_nordic = myBase::IsActiviteNordique(activity);
    // Supplies the Discipline record whose "Facteur_f" each race row shows. It is loaded before
    // the rows, as that label is filled once, when the row is built.
    m_base->LoadDiscipline(activity, base->GetCodeEntite(), base->GetCodeSaison(), base->GetCodeDiscipline());

    // Driver and globals are set before LoadTemplate, so that the layout can use them while
    // loading.
    if (luaAppConsole* console = setupPages::SetDriver(GetTemplate(true), m_base.get()))
    {
        console->SetGlobalString("activite", activity);
        console->SetGlobalInt("nordique", m_nordic ? 1 : 0);
    }
    LoadTemplate("./res/res.xml", "root/panel", "name", "homologation");

    if (const sqlTable* races = m_base->GetTable("Epreuve"))
        for (int row = 0; row < races->GetNbRows(); ++row)
            AddRaceRow(row);
    if (auto* scrolled = GetTemplateObject<advScrolledWindow>("scrolled_epreuves"))
        scrolled->SetVirtualSize(-1, 2000);
    if (auto* accident = GetTemplateObject<wxCheckBox>("check_rapport_accident"))
    {
        const sqlRecord* transfer = m_base->GetRecord("Epreuve_Transfert");
        // Ticked only for the stored value "O". A missing record or any other value shows an empty
        // box.
        accident->SetValue(transfer && transfer->GetStringByName("Declaration_accident") == "O");
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Enregistrer", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Enregistrer (F2)");
        bar->AddStretchableSpace();
        const wxString again = wxString::FromUTF8("Ré-Homologation");
        bar->AddToolBitmap(kReHomologationTool, again, advBitmap("32x32_homologation.png", wxBITMAP_TYPE_PNG), again);
        bar->AddStretchableSpace();
        bar->AddStretchableSpace();
        bar->AddToolBitmap(kHomologationPrintTool, "Impression", advBitmap("32x32_printer.png", wxBITMAP_TYPE_PNG),
                           "Impression");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler (Esc)");
        bar->Realize();
    }
    TransferDataToWindow();
    Fit();
    Centre(wxBOTH);

    // Bound without an id, so button and check box events that climb up from any control of the
    // page arrive here, the accident box included. The handlers sort them out through
    // RowOfControl.
    Bind(wxEVT_BUTTON, &panelHomologation::OnPenaltyButton, this);
    Bind(wxEVT_CHECKBOX, &panelHomologation::OnHomologationCheck, this);
    Bind(wxEVT_MENU, &panelHomologation::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &panelHomologation::OnReHomologation, this, kReHomologationTool);
    Bind(wxEVT_MENU, &panelHomologation::OnPrint, this, kHomologationPrintTool);
    Bind(wxEVT_MENU, &panelHomologation::OnQuit, this, wxID_CANCEL);
}

panelHomologation::~panelHomologation()
{
    // The layout gives up the driver in the destructor's body, while m_base has not yet been
    // destroyed.
    setupPages::ReleaseDriver(GetTemplate(false));
}

wxString panelHomologation::ReportFile()
{
    return advTools::GetDataPath() + "/edition/editionHomologation.xml";
}

wxString panelHomologation::ReportId(const wxString& activity)
{
    // The result is the "id" under which OnPrint looks for the report in the file named by
    // ReportFile, so both names must exist there.
    return myBase::IsActiviteNordique(activity) ? "homologation_nor" : "homologation_alp";
}

// Must be called in race order, because the race number is also the matrix row. Nothing is added
// when a table, box, matrix or layout is missing or the row is out of range.
void panelHomologation::AddRaceRow(int row)
{
    sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    auto* box = GetTemplateObject<advStaticBox>("staticbox_epreuve");
    advTemplateConsole* layout = GetTemplate(false);
    advTemplateMatrix* matrix = box ? box->GetTemplateMatrix(false, layout) : nullptr;
    if (!races || !matrix || !layout || row < 0 || row >= races->GetNbRows())
        return;
    const int n = wxAtoi(races->GetCellByName("Code_epreuve", row));
    // Appended before the cells are placed. With race 1 in place the matrix counts 2 rows, row 0
    // lying above the races.
    matrix->AddRows(-1, 0, 1);
    // Races are numbered from 1 without gaps: race n is matrix row n.
    advTools::Assert(static_cast<int>(matrix->GetRowCount()) == n + 1);
    int column = 0;
    // Fills the row from left to right, advancing the shared column counter by one per control. An
    // empty name leaves the control unregistered, so it cannot be found by name later.
    auto place = [&](wxWindow* control, const wxString& name) {
        matrix->AddCellAt(control, n, column, n, column, 2);
        ++column;
        if (!name.empty())
            layout->SetObjectName(control, setupPages::Numbered(name, n));
    };
    auto label = [&](const wxString& text, const wxString& name) { place(setupPages::NewRowLabel(box, text), name); };
    label(races->GetCellByName("Code_categorie", row), "Code_categorie_");
    label(races->GetCellByName("Sexe", row), "Sexe_");
    // The extra cell moves everything after it one column to the right: the transfer file is in
    // column 2, or in column 3 for a nordic activity.
    if (m_nordic)
        label(races->GetCellByName("Distance", row), "Distance_");
    label(races->GetCellByName("Fichier_transfert", row), "Fichier_transfert_");

    const bool homologable = myHeaderRules::IsHomologable(races->GetCellByName("Codex_obligatoire", row));
    const bool forward = myHeaderRules::IsPutForward(*races, row);
    // Both branches fill exactly one cell, which keeps the later columns aligned between races
    // that can be homologated and those that cannot.
    if (homologable)
    {
        auto* check = new wxCheckBox(box, wxID_ANY, myHeaderRules::HomologationLabel(forward));
        check->SetValue(forward);
        place(check, kHomologationCheckPrefix);
    }
    else
        place(new wxStaticText(box, wxID_ANY, "Non Homologable", wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL),
              wxString());

    auto* date = new advDatePickerCtrl(advContext().SetParent(box));
    // Tied to the race's own cell, so the date reaches the table when Save transfers the box.
    // Races that cannot be homologated get a date field as well.
    date->SetValidator(
        advValidator(races->GetCellDataByName("Date_calendrier", row), "Date_calendrier", wxString(), 0));
    place(date, "date_homologation_");

    const sqlRecord* discipline = m_base->GetRecord("Discipline");
    label(discipline ? discipline->GetStringByName("Facteur_f") : wxString(), "Facteur_F_");
    label(races->GetCellByName("Penalite_calculee", row), "Penalite_calculee_");
    label(races->GetCellByName("Penalite_appliquee", row), "Penalite_appliquee_");
    // Only these races have a calculation button, enabled while the race is put forward.
    // OnHomologationCheck keeps that state in step with the box.
    if (homologable)
    {
        auto* button = new wxButton(box, wxID_ANY, "Calcul");
        button->SetBitmap(advBitmap("16x16_sum.png", wxBITMAP_TYPE_PNG));
        button->Enable(forward);
        place(button, kHomologationPenaltyPrefix);
    }
}

// Turns a control into its table row through the number in its name: with three races, number 3
// gives row 2, while number 4 is past the end and gives -1. Controls outside the race rows also
// end at -1.
int panelHomologation::RowOfControl(wxObject* control, const wxString& prefix) const
{
    const sqlTable* races = m_base ? m_base->GetTable("Epreuve") : nullptr;
    // The cast is there because GetTemplate is not const. The method only looks up a name.
    const int n = myHeaderRules::RaceOfControl(
        setupPages::NameOf(const_cast<panelHomologation*>(this)->GetTemplate(false), control), prefix);
    if (!races || n < 1 || n - 1 >= races->GetNbRows())
        return -1;
    return n - 1;
}

void panelHomologation::OnHomologationCheck(wxCommandEvent& event)
{
    const int row = RowOfControl(event.GetEventObject(), kHomologationCheckPrefix);
    // Other check boxes of the page, such as the accident box, stop here and need no action.
    if (row < 0)
        return;
    const int n = row + 1;
    auto* check = GetTemplateObject<wxCheckBox>(setupPages::Numbered(kHomologationCheckPrefix, n));
    auto* button = GetTemplateObject<wxButton>(setupPages::Numbered(kHomologationPenaltyPrefix, n));
    if (!check || !button)
        return;
    const bool forward = check->GetValue();
    // Written to the page's copy at once: "12" when the race is put forward, "11" when it is not.
    // The label and the button are then brought into line with the tick.
    m_base->GetTable("Epreuve")->SetCellByName("Code_gestion", row, forward ? "12" : "11");
    check->SetLabel(myHeaderRules::HomologationLabel(forward));
    button->Enable(forward);
}

// Runs the penalty dialog for one race on a temporary base, then refreshes that race's two penalty
// labels.
void panelHomologation::OnPenaltyButton(wxCommandEvent& event)
{
    const int row = RowOfControl(event.GetEventObject(), kHomologationPenaltyPrefix);
    if (row < 0)
        return;
    const sqlTable* races = m_base->GetTable("Epreuve");
    const sqlData* eventCode = races->GetCellDataByName("Code_evenement", row);
    const sqlData* raceCode = races->GetCellDataByName("Code_epreuve", row);
    const int eventNumber = eventCode ? eventCode->GetLong(-1) : -1;
    const int race = raceCode ? raceCode->GetLong(1) : 1;

    // Loading a single race and adding a ranking would upset the page's tables, so a copy takes
    // them. It is declared outside the dialog's block and therefore outlives the dialog that uses
    // it.
    const auto copy = std::make_unique<myBase>(*m_base);
    copy->LoadEvenementData(eventNumber, race, -1);
    // The ranking becomes the copy's "body" table. One already there is removed first, so that the
    // name refers to the new ranking alone. Without a ranking the copy is left as loaded.
    if (sqlTable* ranking = copy->CreateTableRanking(1, wxString(), wxString(), true))
    {
        copy->FilterTableRankingCategorie(ranking);
        if (copy->GetTable("body"))
            copy->RemoveTable("body");
        ranking->SetName("body");
        copy->AddTable(ranking);
    }
    const advContext context = advContext().SetParent(this);
    // The choice follows the activity of the data just loaded into the copy.
    if (myBase::IsActiviteNordique(copy->GetCodeActivite()))
    {
        dialogPenaNordiqueParam dialog(context, copy.get());
        dialog.ShowModal();
    }
    else
    {
        dialogPenaAlpineParam dialog(context, copy.get());
        dialog.ShowModal();
    }
    // Read again after the dialog, however it was closed, so that the labels show what is stored
    // now. If no record comes back, both are emptied.
    copy->LoadEpreuve(eventNumber, race);
    const sqlRecord* reloaded = copy->GetRecord("Epreuve");
    const int n = row + 1;
    for (const char* column : {"Penalite_appliquee", "Penalite_calculee"})
        setupPages::SetTextOf(GetTemplate(false), setupPages::Numbered(wxString(column) + "_", n),
                              reloaded ? reloaded->GetStringByName(column) : wxString());
}

// Opens a preview frame, gives its script a base and a "body" table, then loads the report. It
// gives up quietly if the frame, editor, layout or console cannot be had.
void panelHomologation::OnPrint(wxCommandEvent&)
{
    if (!m_base)
        return;
    wxBusyCursor busy;
    vpeFrame* frame = vpeFrame::NewMaximized(advContext().SetParent(this).SetLabel("Report Homologation"));
    vpeEditor* editor = frame ? frame->GetEditor(true) : nullptr;
    advTemplateConsole* layout = editor ? editor->GetTemplate(true) : nullptr;
    luaAppConsole* console = layout ? layout->GetLuaConsole(true) : nullptr;
    if (!console)
        return;
    // The officials are loaded before the base is copied, so that the report's copy has them too.
    m_base->LoadTableEpreuveManche("Evenement_Officiel", m_event, -1);
    // The report's own copy, released with its script: the preview may
    // outlive the page.
    auto* copy = new myBase(*m_base);
    // Leaves the engine on the Lua stack with the base marked as owned. The next call pops it into
    // the global "base", which the copy's lifetime then depends on.
    luaTools::PushSqlBaseEngine(console->GetState(), sqlBaseEngine::kOwnsBase, copy, copy->GetEngine());
    lua_setglobal(console->GetState(), "base");
    // The table is taken from the report's copy and not from m_base, so it lasts as long as the
    // script's base. Both globals are set before the report is loaded.
    console->SetGlobalSqlTable("body", copy->GetTable("Epreuve"));
    layout->LoadTemplateReportXML(ReportFile(), "edition/report", "id", ReportId(m_base->GetCodeActivite()));
    frame->Refresh();
}

void panelHomologation::OnReHomologation(wxCommandEvent&)
{
    if (!m_base)
        return;
    dialogReHomologation dialog(advContext().SetParent(this), m_base.get());
    dialog.ShowModal();
}

// Transfers the panel and then the race box, whose date fields are its own children, before
// SaveHomologation works from m_base.
bool panelHomologation::Save()
{
    if (!m_base)
        return false;
    TransferDataFromWindow();
    if (auto* box = GetTemplateObject<wxWindow>("staticbox_epreuve"))
        box->TransferDataFromWindow();
    const auto* accident = GetTemplateObject<wxCheckBox>("check_rapport_accident");
    const bool ticked = accident && accident->GetValue();
    // A null pointer says that the layout has no accident box, which is different from a box left
    // unticked.
    return myHeaderRules::SaveHomologation(*m_base, m_event, accident ? &ticked : nullptr);
}

// Saving goes through the enclosing dialog, and a page outside any dialog ignores the click.
void panelHomologation::OnSave(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->Save();
}

void panelHomologation::OnQuit(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->EndModal(wxID_CANCEL);
}
