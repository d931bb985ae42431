/*
 * Lets the user choose or add the slope of an alpine race's first run, its timing device and its
 * altitudes, on a private copy of the editor's base. The constructor loads the race and run 1,
 * fills the lists and then shows the records. A slope can be picked from the drop-down list, whose
 * rows are those of "Pistes", or from the completion pop-up, whose rows are those of
 * "autocomplete_Pistes", so each handler must read its own table. Saving moves the fields into the
 * records of the copy and then writes them.
 */
#include "panelPisteAlpine.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "advAutoCompleteFrame.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advPrompt.h"
#include "advSearchCtrl.h"
#include "advSearchCtrlButton.h"
#include "advString.h"
#include "advTemplate.h"
#include "luaAppConsole.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlRecord.h"
#include "sqlTable.h"

namespace
{
// Used twice, for the columns visible in the table and for the list of the slope field, so that
// both show the same set.
const char* const kSlopeColumns =
    "Nom_piste,Nom_station,Nation,Code_comite,Discipline,Sexe,Matricule,Homologation_fis,Homologation_kvb";
} // namespace

// Without a base the page stays empty: no layout is loaded and no handler is bound. Otherwise
// everything below works on the copy, and changes do not touch the editor's base.
panelPisteAlpine::panelPisteAlpine(const advContext& context, myBase* base)
    : advPanel(context), m_base(base ? std::make_unique<myBase>(*base) : nullptr)
{
    if (!m_base)
        return;
    m_event = m_base->GetCodeEvenement();
    // The copy may bring along the values of another run, so both records are blanked before the
    // load and nothing old can pass for this race's data.
    for (const char* name : {"Epreuve_Alpine", "Epreuve_Alpine_Manche"})
        if (sqlTable* table = m_base->GetTable(name))
            table->GetRecord()->SetNull(-1, true);
    m_base->LoadEpreuveAlpine(m_event, 1);
    m_base->LoadEpreuveAlpineManche(m_event, 1, 1);

    // Created before the fields that attach to it. It is a child window of the page and is
    // destroyed with it, hence the plain pointer.
    m_completion = new advAutoCompleteFrame(advContext().SetParent(this));

    // Set before LoadTemplate, so that the layout finds the page's copy as its driver while its
    // fields are created.
    setupPages::SetDriver(GetTemplate(true), m_base.get());
    LoadTemplate("./res/res.xml", "root/panel", "name", "piste_alp");

    if (auto* slope = GetTemplateObject<advSearchCtrlButton>("search_piste"))
    {
        const sqlRecord* event = m_base->GetRecord("Evenement");
        m_base->LoadPisteStation(event ? event->GetStringByName("Station") : wxString(), "ALP");
        if (sqlTable* slopes = m_base->GetTable("Pistes"))
        {
            const struct
            {
                const char* column;
                const char* label;
                int width;
            } shown[] = {{"Nom_piste", "Nom", 30},          {"Nom_station", "Station", 25},
                         {"Nation", "Nat.", 4},             {"Code_comite", "CS", 3},
                         {"Discipline", "Disc.", 6},        {"Sexe", "S.", 4},
                         {"Matricule", nullptr, 8},         {"Homologation_fis", "Homolo. FIS", 12},
                         {"Homologation_kvb", "Homolo. KVB", 12}};
            // A column absent from the table is skipped, and one without a label here, Matricule,
            // keeps the label it has.
            for (const auto& column : shown)
            {
                const int index = slopes->GetIndexColumn(column.column);
                if (index < 0)
                    continue;
                if (column.label)
                    slopes->SetColumnLabel(index, column.label);
                slopes->SetColumnWidth(index, column.width);
            }
            slopes->SetVisibleColumns(kSlopeColumns);
            slope->SetButtonMode(advSearchCtrlButton::BUTTON_SINGLE);
            slope->SetSelection(slopes, "Nom_piste", kSlopeColumns, "Liste des Pistes");
        }
        if (advSearchCtrl* field = slope->GetSearchCtrl())
            field->SetAutoComplete(m_completion, "Pistes");
        // The two ways of choosing send different events, and the row number in each refers to a
        // different table.
        slope->Bind(advEVT_AUTOCOMPLETE_SELECTED, &panelPisteAlpine::OnSlopeSelected, this);
        slope->Bind(wxEVT_COMBOBOX_CLOSEUP, &panelPisteAlpine::OnSlopeListChoice, this);
    }
    // Both altitudes must exist before either is bound, as the drop is worked out from the pair.
    if (GetTemplateObject<wxTextCtrl>("altitude_depart") && GetTemplateObject<wxTextCtrl>("altitude_arrivee"))
        for (const char* name : {"altitude_depart", "altitude_arrivee"})
            GetTemplateObject<wxTextCtrl>(name)->Bind(wxEVT_TEXT, &panelPisteAlpine::OnAltitudeText, this);
    if (auto* device = GetTemplateObject<advSearchCtrlButton>("search_chrono"))
        if (sqlTable* devices = m_base->GetTableHomologationChrono())
        {
            device->SetButtonMode(advSearchCtrlButton::BUTTON_SINGLE);
            device->SetSelection(devices, "code", "code,label,company", wxString::FromUTF8("Liste des Chronomètres"));
            if (advSearchCtrl* field = device->GetSearchCtrl())
                field->SetAutoComplete(m_completion, "Chrono");
        }
    if (auto* add = GetTemplateObject<wxButton>("btn_piste_add"))
        add->Bind(wxEVT_BUTTON, &panelPisteAlpine::OnSlopeAdd, this);

    setupPages::AddSaveCancelTools(GetTemplateObject<advToolBar>("tb"), "Annuler (Esc)", "Annuler");
    TransferDataToWindow();
    Fit();

    Bind(wxEVT_MENU, &panelPisteAlpine::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &panelPisteAlpine::OnQuit, this, wxID_CANCEL);
    m_completion->Bind(advEVT_AUTOCOMPLETE, &panelPisteAlpine::OnAutoComplete, this);
    // Activated last, once the fields have been filled and the handler that answers the pop-up is
    // in place.
    m_completion->SetActive(true);
}

// Both calls need the base copy or the pop-up still alive. They run in the destructor's body,
// before m_base is destroyed as a member and before the base class destroys the child windows.
panelPisteAlpine::~panelPisteAlpine()
{
    setupPages::DetachSearchFields(GetTemplate(false));
    setupPages::ReleaseDriver(GetTemplate(false));
}

wxString panelPisteAlpine::GetText(const wxString& name) const
{
    return setupPages::TextOf(const_cast<panelPisteAlpine*>(this)->GetTemplate(false), name);
}

void panelPisteAlpine::SetText(const wxString& name, const wxString& text)
{
    setupPages::SetTextOf(GetTemplate(false), name, text);
}

// After the bound fields, shows the slope of the run, which is looked up by number and not bound
// directly. The drop is refreshed on both ways out.
bool panelPisteAlpine::TransferDataToWindow()
{
    const bool bound = advPanel::TransferDataToWindow();
    if (!m_base || !GetTemplateObject<advSearchCtrlButton>("search_piste"))
    {
        UpdateDrop();
        return bound;
    }
    // A run without slope finds the slope added before numbers were given.
    const sqlRecord* run = m_base->GetRecord("Epreuve_Alpine_Manche");
    const int number = run && !run->IsNullByName("Code_piste") ? run->GetIntByName("Code_piste", -1) : -1;
    sqlRecord* slope = m_base->GetRecord("Pistes");
    // When no slope is found the record is blanked, so that the fields below come out empty
    // instead of showing the slope loaded before. The load stands first in the condition because
    // it must run even without a record.
    if (!m_base->LoadPiste(number, "ALP") && slope)
        slope->SetNull(-1, true);
    SetText("search_piste", slope ? slope->GetStringByName("Nom_piste") : wxString());
    SetText("matricule_piste", slope && !slope->IsNullByName("Matricule") ? slope->GetStringByName("Matricule")
                                                                          : wxString());
    SetText("homologation_piste",
            slope ? slope->GetStringByName(myHeaderRules::HomologationColumn(m_base->GetCodeEntite())) : wxString());
    UpdateDrop();
    return bound;
}

// Does nothing unless the layout has all three fields. It works from the text on the page, so the
// drop follows typing before anything is saved.
void panelPisteAlpine::UpdateDrop()
{
    if (!GetTemplateObject<wxObject>("altitude_depart") || !GetTemplateObject<wxObject>("altitude_arrivee") ||
        !GetTemplateObject<wxObject>("denivelee"))
        return;
    SetText("denivelee", myHeaderRules::DropText(GetText("altitude_depart"), GetText("altitude_arrivee")));
}

// Shows the number and the homologation of one table row; no table or a row out of range clears
// both fields, so they cannot keep describing an earlier slope. The homologation column depends on
// the race's entity code.
void panelPisteAlpine::ShowSlope(const sqlTable* table, int row)
{
    if (!table || row < 0 || row >= table->GetNbRows() || !m_base)
    {
        SetText("matricule_piste", wxString());
        SetText("homologation_piste", wxString());
        return;
    }
    SetText("matricule_piste", table->GetCellByName("Matricule", row));
    SetText("homologation_piste",
            table->GetCellByName(myHeaderRules::HomologationColumn(m_base->GetCodeEntite()), row));
}

// The row counts within the matches that OnAutoComplete put into "autocomplete_Pistes". Without
// that table the fields are cleared, while a row outside it leaves them as they are.
void panelPisteAlpine::OnSlopeSelected(wxCommandEvent& event)
{
    const sqlTable* found = m_base ? m_base->GetTable("autocomplete_Pistes") : nullptr;
    if (!found)
    {
        ShowSlope(nullptr, -1);
        return;
    }
    if (event.GetInt() >= 0 && event.GetInt() < found->GetNbRows())
        ShowSlope(found, event.GetInt());
}

// Here the row counts within the full list "Pistes". A closed list without a choice, reported as
// -1, clears the two fields.
void panelPisteAlpine::OnSlopeListChoice(wxCommandEvent& event)
{
    ShowSlope(m_base ? m_base->GetTable("Pistes") : nullptr, event.GetInt());
}

// Skip passes the event on, so that other handlers of the text field still see the change.
void panelPisteAlpine::OnAltitudeText(wxCommandEvent& event)
{
    UpdateDrop();
    event.Skip();
}

// Adds the typed name as a new slope of the event's station once the user confirms. A result of 0
// from AddSlope ends the method with the page unchanged.
void panelPisteAlpine::OnSlopeAdd(wxCommandEvent&)
{
    if (!m_base)
        return;
    if (advPrompt::Box("Confirmation de l'ajout de cette piste ?", "Information",
                       wxYES_NO | wxICON_INFORMATION) != wxYES)
        return;
    const sqlRecord* event = m_base->GetRecord("Evenement");
    const wxString station = event ? event->GetStringByName("Station") : wxString();
    const wxString name = GetText("search_piste");
    const int number = myHeaderRules::AddSlope(*m_base, station, name, GetText("homologation_piste"));
    if (number == 0)
        return;
    // The list is loaded again so that the new slope is offered at once. The run's record takes
    // its number in memory; Save is what writes the run.
    m_base->LoadPisteStation(station, "ALP");
    if (sqlRecord* run = m_base->GetRecord("Epreuve_Alpine_Manche"))
        run->SetLongByName("Code_piste", number);
    SetText("matricule_piste", advString::FromInt(number));
    advPrompt::Box("Piste '" + name + wxString::FromUTF8("' enregistrée ..."), "Information",
                   wxOK | wxICON_INFORMATION);
}

// The transfer must come first: SaveSlope is given only the base and the event, so it sees the
// fields only through the records.
bool panelPisteAlpine::Save()
{
    if (!m_base)
        return false;
    TransferDataFromWindow();
    return myHeaderRules::SaveSlope(*m_base, m_event);
}

void panelPisteAlpine::OnSave(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->Save();
}

// The fields are detached before the dialog closes, so that the pop-up no longer serves them while
// the modal loop ends.
void panelPisteAlpine::OnQuit(wxCommandEvent&)
{
    setupPages::DetachSearchFields(GetTemplate(false));
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->EndModal(wxID_CANCEL);
}

// The column is the name each field was attached with, "Pistes" or "Chrono". For slopes, the
// matches are filtered by name from the list already loaded and kept in "autocomplete_Pistes",
// where OnSlopeSelected looks up the chosen row. The callback holds text by reference, so it must
// not be kept beyond this call.
void panelPisteAlpine::OnAutoComplete(wxCommandEvent& event)
{
    const wxString text = event.GetString();
    setupPages::Complete(m_completion, m_base.get(), text, [this, &text](const wxString& column) {
        if (column == "Pistes")
        {
            if (const sqlTable* slopes = m_base->GetTable("Pistes"))
                m_completion->SetTable(
                    setupPages::FillMatching(*m_base, *slopes, "autocomplete_Pistes", "Nom_piste", text, wxString()),
                    "Nom_piste");
        }
        else if (column == "Chrono")
            setupPages::CompleteDevices(*m_completion, *m_base, text);
    });
}
