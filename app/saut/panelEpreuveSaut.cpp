/*
 * Runs the settings form of one race over a private copy of the database. The constructor fills
 * the two race records, gives the copy to the layout's script and only then loads the layout, so
 * the controls start from complete records. Choosing a hill copies its values into the fields,
 * then picks the meter value from the K point, and the compensation factor is recomputed from
 * that. Save reads the controls back into the same records and writes two fixed lists of columns.
 */
#include "panelEpreuveSaut.h"

#include <lua.hpp>
#include <wx/checkbox.h>

#include "advBitmap.h"
#include "advComboTable.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advPrompt.h"
#include "advTemplate.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "myBase.h"
#include "sautScoring.h"
#include "sqlEngine.h"
#include "sqlTable.h"

namespace
{
// Goes to the hill combo with the table. OnTremplinChanged reads its values from the table by
// column name, so this list does not decide what reaches the fields.
const char* const kSautHillColumns =
    "Code,Nom,Lieu,Certificat_KVB,Certificat_FIS,P,K,HS,Compensation_elan,Compensation_vent_face,"
    "Compensation_vent_arriere";
// What the page writes of the race, and nothing else.
const char* const kSautRaceColumns = "Nombre_de_manche";
// Depart carries the gate compensation box as C or -. The hill's name and the computed factor are
// shown but not stored, so they have no column here.
const char* const kSautNordicColumns = "Piste,Homologation,Point_p,Point_k,Point_metre,Point_jury,Point_suppl,Depart";

// The leading number of a text ("," or "." as the decimal point); false
// when the text does not begin with one.
bool SautLeadingNumber(const wxString& text, double& value)
{
    wxString trimmed = wxString(text).Strip(wxString::both);
    size_t end = 0;
    // A sign counts only in first position, so "95 m" and "95-100" both give 95. Repeated
    // separators are let through and left to ParseNumber.
    while (end < trimmed.length() && (wxIsdigit(trimmed[end]) || trimmed[end] == '.' || trimmed[end] == ',' ||
                                      (end == 0 && (trimmed[end] == '-' || trimmed[end] == '+'))))
        ++end;
    return sautScoring::ParseNumber(trimmed.Left(end), value);
}
} // namespace

panelEpreuveSaut::panelEpreuveSaut(const advContext& context, const myBase& source, int code)
    : advPanel(context), m_base(std::make_unique<myBase>(source)), m_race(code)
{
    m_event = m_base->GetCodeEvenement();
    m_base->LoadTremplin();
    // The race alone: a race without its rows starts from nulls.
    for (const char* name : {"Epreuve", "Epreuve_Nordique"})
        if (sqlTable* table = m_base->GetTable(name))
            table->GetRecord()->SetNull(-1, true);
    // Both loads come after the records were set to null, so a row that is not found leaves nulls
    // for the defaults below to fill.
    m_base->LoadEpreuve(m_event, m_race);
    m_base->LoadEpreuveNordique(m_event, m_race);
    sqlRecord* race = m_base->GetRecord("Epreuve");
    sqlRecord* nordic = m_base->GetRecord("Epreuve_Nordique");

    // The globals are set before LoadTemplate so that the layout's script already finds them while
    // the layout is being loaded.
    if (advTemplateConsole* layout = GetTemplate(true))
        if (luaAppConsole* console = layout->GetLuaConsole(true))
        {
            lua_State* state = console->GetState();
            const wxString activity = race ? race->GetStringByName("Code_activite") : wxString();
            lua_pushstring(state, activity.utf8_str());
            lua_setglobal(state, "activite");
            // The page keeps its base: the script's handle does not own it.
            luaTools::PushSqlBaseEngine(state, 0, m_base.get(), m_base->GetEngine());
            lua_setglobal(state, "driver");
        }
    // Defaults replace nulls only; a stored value is kept. They go into the records, not the
    // controls, and both columns are among those Save writes.
    if (race && race->IsNullByName("Nombre_de_manche"))
        race->SetLongByName("Nombre_de_manche", 2);
    if (nordic && nordic->IsNullByName("Depart"))
        nordic->SetByName("Depart", "C");
    LoadTemplate("./res/res.xml", "root/panel", "name", "epreuve_saut");

    sqlEngine* engine = m_base->GetEngine();
    if (auto* combo = GetTemplateObject<advComboTable>("combo_point_metre"))
    {
        sqlTable* table = m_base->GetTable("PointMetre");
        if (engine && table)
        {
            engine->SelectIntoTable(table, "Select * From PointMetre Order by Lg_mini", true, -1);
            combo->SetTable(table, "Valeur", wxString());
        }
        // A meter value picked by hand changes the factor too, without passing through
        // SelectPointMetre.
        combo->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            ComputeFacteurCompensation();
            event.Skip();
        });
    }
    if (auto* combo = GetTemplateObject<advComboTable>("combo_point_minute"))
    {
        sqlTable* table = m_base->GetTable("PointMinute");
        if (engine && table)
        {
            engine->SelectIntoTable(table, "Select * From PointMinute Order by Ordre", true, -1);
            combo->SetTable(table, "Point", wxString());
        }
    }
    if (auto* combo = GetTemplateObject<advComboTable>("combo_tremplin"))
    {
        if (sqlTable* table = m_base->GetTable("Tremplin"))
            combo->SetTable(table, "Code", kSautHillColumns);
        combo->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            OnTremplinChanged();
            event.Skip();
        });
    }
    // The K point is checked when the field is left, not at each keystroke; otherwise typing 95
    // would have the lone 9 looked up first and could raise the error box.
    if (auto* k = GetTemplateObject<wxWindow>("point_k"))
        k->Bind(wxEVT_KILL_FOCUS, &panelEpreuveSaut::OnFocusLost, this);
    if (auto* check = GetTemplateObject<wxCheckBox>("check_compensation"))
        check->SetValue(nordic && nordic->GetStringByName("Depart") == "C");
    CreateTools();
    Fit();
    Centre(wxBOTH);
}

panelEpreuveSaut::~panelEpreuveSaut()
{
    // The layout's state outlives the base by a moment: it loses its handle first.
    if (advTemplateConsole* layout = GetTemplate(false))
        if (luaAppConsole* console = layout->GetLuaConsole(false))
            console->SetGlobalNil("driver");
}

void panelEpreuveSaut::CreateTools()
{
    auto* bar = GetTemplateObject<advToolBar>("tb");
    if (!bar)
        return;
    bar->AddToolBitmap(wxID_OK, "Enregistrer", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Enregistrer (F2)");
    bar->AddStretchableSpace();
    bar->AddToolBitmap(wxID_CANCEL, "Annuler", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Annuler (Esc)");
    bar->Realize();
    bar->Bind(wxEVT_MENU, &panelEpreuveSaut::OnTool, this);
}

// Saving goes through the hosting dialog, not straight to this page's Save. A cancel outside a
// modal dialog is passed on, since EndModal is valid only while the dialog is modal.
void panelEpreuveSaut::OnTool(wxCommandEvent& event)
{
    advDialog* dialog = advDialog::FindDialog(this);
    if (event.GetId() == wxID_OK && dialog)
        dialog->Save();
    else if (event.GetId() == wxID_CANCEL && dialog && dialog->IsModal())
        dialog->EndModal(wxID_CANCEL);
    else
        event.Skip();
}

void panelEpreuveSaut::OnFocusLost(wxFocusEvent& event)
{
    // The control needs the focus event for its own handling, so it is skipped before the lookup,
    // which may open a message box.
    event.Skip();
    SelectPointMetre();
}

// ================================================================ fields

wxString panelEpreuveSaut::GetText(const wxString& name) const
{
    auto* layout = dynamic_cast<advTemplate*>(GetLayout());
    return layout ? layout->GetValueOr(name, wxString()) : wxString();
}

void panelEpreuveSaut::SetText(const wxString& name, const wxString& text)
{
    if (auto* layout = dynamic_cast<advTemplate*>(GetLayout()))
        layout->SetValue(name, text);
}

bool panelEpreuveSaut::TransferDataToWindow()
{
    // The name and the factor are read from the controls, so the base class has to fill these
    // first.
    if (!advPanel::TransferDataToWindow())
        return false;
    ShowNomTremplin();
    ComputeFacteurCompensation();
    return true;
}

bool panelEpreuveSaut::ShowNomTremplin()
{
    auto* combo = GetTemplateObject<advComboTable>("combo_tremplin");
    const int row = combo ? combo->GetSelection() : -1;
    const sqlTable* hills = combo ? combo->GetTable() : nullptr;
    const bool chosen = hills && row >= 0 && row < hills->GetNbRows();
    SetText("nom_tremplin", chosen ? hills->GetCellByName("Nom", row) : wxString());
    return chosen;
}

void panelEpreuveSaut::OnTremplinChanged()
{
    auto* combo = GetTemplateObject<advComboTable>("combo_tremplin");
    const int row = combo ? combo->GetSelection() : -1;
    const sqlTable* hills = combo ? combo->GetTable() : nullptr;
    // Text that matches no hill leaves the fields as they were.
    if (!hills || row < 0 || row >= hills->GetNbRows())
        return;
    SetText("homologation", hills->GetCellByName("Certificat_KVB", row));
    SetText("point_p", hills->GetCellByName("P", row));
    SetText("point_k", hills->GetCellByName("K", row));
    // HS lands in point_jury, the second operand of the factor. It and point_k must be written
    // before SelectPointMetre, which reads the K point back from its field and recomputes the
    // factor.
    SetText("point_jury", hills->GetCellByName("HS", row));
    ShowNomTremplin();
    SelectPointMetre();
}

bool panelEpreuveSaut::SelectPointMetre()
{
    auto* combo = GetTemplateObject<advComboTable>("combo_point_metre");
    const sqlTable* table = combo ? combo->GetTable() : nullptr;
    const wxString text = GetText("point_k");
    double k = 0;
    // An empty K point clears the meter value, then falls through to the same message and false
    // result as a K point outside the ranges.
    if (wxString(text).Strip(wxString::both).empty())
    {
        if (combo)
            combo->SetValue(wxString());
        ComputeFacteurCompensation();
    }
    else if (table && SautLeadingNumber(text, k))
    {
        const int lower = table->GetIndexColumn("Lg_mini");
        const int upper = table->GetIndexColumn("Lg_maxi");
        // Both bounds are inclusive and the first matching row wins. The constructor sorted the
        // rows by Lg_mini, so a K point on a bound shared by two ranges takes the lower range.
        for (int row = 0; row < table->GetNbRows(); ++row)
            if (table->GetCellInt(lower, row, 0) <= k && k <= table->GetCellInt(upper, row, 0))
            {
                combo->SetSelection(row);
                ComputeFacteurCompensation();
                return true;
            }
    }
    advPrompt::Box("Valeur du Point K Incorrecte !", "Information Saut", wxOK | wxICON_ERROR);
    return false;
}

void panelEpreuveSaut::ComputeFacteurCompensation()
{
    // Meter value times jury points times 0.03, with two decimals: 1.8 and 100 give 5.40. If
    // either text is not a number the factor is blanked, so no outdated value stays on show.
    double meterValue = 0;
    double jury = 0;
    if (sautScoring::ParseNumber(GetText("combo_point_metre"), meterValue) &&
        sautScoring::ParseNumber(GetText("point_jury"), jury))
        SetText("facteur_compensation", advTools::FormatDouble("%-.2f", meterValue * jury * 0.03));
    else
        SetText("facteur_compensation", wxString());
}

// ================================================================ saving

bool panelEpreuveSaut::Save()
{
    // Brings the typed values into the records; everything below works on the records.
    TransferDataFromWindow();
    sqlEngine* engine = m_base->GetEngine();
    sqlTable* races = m_base->GetTable("Epreuve");
    sqlTable* nordics = m_base->GetTable("Epreuve_Nordique");
    if (!advTools::Assert(engine != nullptr && races != nullptr && nordics != nullptr))
        return false;
    // A race that had no row started from nulls, keys included, so both records get their keys
    // before the write.
    for (sqlTable* table : {races, nordics})
    {
        table->GetRecord()->SetLongByName("Code_evenement", m_event);
        table->GetRecord()->SetLongByName("Code_epreuve", m_race);
    }
    // Set after the transfer, so the box has the last word on Depart.
    if (auto* check = GetTemplateObject<wxCheckBox>("check_compensation"))
        nordics->GetRecord()->SetByName("Depart", check->GetValue() ? "C" : "-");
    // Each write is a statement of its own, so a failure of the first does not skip the second. A
    // false result therefore does not mean that nothing was written.
    const bool race = engine->TableFlushColumns(races, -1, kSautRaceColumns);
    const bool nordic = engine->TableFlushColumns(nordics, -1, kSautNordicColumns);
    return race && nordic;
}
