/*
 * Edits one run of an alpine event: its "traceur" and five forerunners, and on run 1 also the
 * number of runs. Text moves by name between the layout's fields and the page's copy of the base,
 * licence codes losing their prefix on the way in and regaining it on the way out. Name and code
 * fields share the completion pop-up of the enclosing dialogEntete, and a chosen entry is spread
 * over the fields of the same person. Changing the number of runs makes that dialog adjust its run
 * pages.
 */
#include "panelMancheAlpine.h"

#include <algorithm>

#include <wx/spinctrl.h>

#include "advAutoCompleteFrame.h"
#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advSearchCtrl.h"
#include "advTemplate.h"
#include "advTools.h"
#include "dialogEntete.h"
#include "luaAppConsole.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlRecord.h"
#include "sqlTable.h"

// Registers the class with the wxWidgets type system so that it can be created by name, which
// requires a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(panelMancheAlpine, advPanel);

namespace
{
// One letter per forerunner row, used as the last character of field names: row 2 with
// "nom_ouvreur" gives "nom_ouvreurc".
const char kLetters[] = "abcde";
// Runs parallel to the column names below. Index 0 must stay the licence code, because both
// transfers handle its prefix there.
const char* const kForerunnerFields[] = {"code_ouvreur", "nom_ouvreur", "prenom_ouvreur", "nation_ouvreur"};
const char* const kForerunnerColumns[] = {"Matric", "Nom", "Prenom", "Nation"};
} // namespace

// Works on its own copy of the base. With a null one it stops before loading a layout or binding
// anything.
panelMancheAlpine::panelMancheAlpine(const advContext& context, myBase* base, int run)
    : advPanel(context), m_base(base ? std::make_unique<myBase>(*base) : nullptr), m_run(run)
{
    if (!m_base)
        return;
    m_event = m_base->GetCodeEvenement();
    // Nulled before the load, so that values of a run brought along in the copied base are not
    // taken for this one's.
    if (sqlTable* runs = m_base->GetTable("Epreuve_Alpine_Manche"))
        runs->GetRecord()->SetNull(-1, true);
    m_base->LoadEpreuveAlpineManche(m_event, 1, m_run);
    sqlTable* forerunners = m_base->LoadEpreuveAlpineMancheOuvreur(m_event, 1, m_run);
    // When the load returns no table, the one held by the base is used, so the five rows can still
    // be prepared.
    if (!forerunners)
        forerunners = m_base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
    // Exactly five rows, one for each letter, so that a forerunner typed into an empty line has a
    // row to go to.
    if (forerunners)
        forerunners->SetNbRows(5);

    // Set before the layout is loaded. Save reads the same "manche" global back to know which run
    // to write.
    if (luaAppConsole* console = setupPages::SetDriver(GetTemplate(true), m_base.get()))
        console->SetGlobalInt("manche", m_run);
    LoadTemplate("./res/res.xml", "root/panel", "name", "manche_alpine");

    // Only the page of run 1 sets up the count. It is held between 1 and 9, and a base reporting
    // no runs shows 1.
    if (m_run == 1)
        if (auto* spin = GetTemplateObject<wxSpinCtrl>("spin_nb_manche"))
        {
            spin->SetRange(1, 9);
            spin->SetValue(std::max(1, m_base->GetNombreDeManche()));
        }
    AttachAutoComplete("code_traceur", "Code_coureur");
    // Going through a wxString leaves out the array's terminating null, which a loop over kLetters
    // itself would visit as a sixth letter.
    for (const char letter : wxString(kLetters))
        AttachAutoComplete(wxString("code_ouvreur") + letter, "Code_coureur");
    AttachAutoComplete("nom_traceur", "Nom");
    for (const char letter : wxString(kLetters))
        AttachAutoComplete(wxString("nom_ouvreur") + letter, "Nom");

    setupPages::AddSaveCancelTools(GetTemplateObject<advToolBar>("tb"), "Annuler (Esc)", "Annuler");
    TransferDataToWindow();
    Fit();
    // Bound once loaded: the editor adds the other run pages after this one.
    if (m_run == 1 && GetTemplateObject<wxSpinCtrl>("spin_nb_manche"))
    {
        // Typing raises text events and the arrows raise spin events, so both lead to the same
        // handler.
        Bind(wxEVT_TEXT, &panelMancheAlpine::OnNbMancheChanged, this);
        Bind(wxEVT_SPINCTRL, &panelMancheAlpine::OnNbMancheChanged, this);
    }
    Bind(wxEVT_MENU, &panelMancheAlpine::OnSave, this, wxID_OK);
    Bind(wxEVT_MENU, &panelMancheAlpine::OnCancel, this, wxID_CANCEL);
}

panelMancheAlpine::~panelMancheAlpine()
{
    // Done in the destructor's body, while m_base still exists for the layout that refers to it.
    setupPages::DetachSearchFields(GetTemplate(false));
    setupPages::ReleaseDriver(GetTemplate(false));
}

wxString panelMancheAlpine::GetText(const wxString& name) const
{
    return setupPages::TextOf(const_cast<panelMancheAlpine*>(this)->GetTemplate(false), name);
}

void panelMancheAlpine::SetText(const wxString& name, const wxString& text)
{
    setupPages::SetTextOf(GetTemplate(false), name, text);
}

// After the bound controls, fills the fields handled by name. The loop stops at five rows or at
// the end of a shorter table, and a missing table skips it.
bool panelMancheAlpine::TransferDataToWindow()
{
    const bool bound = advPanel::TransferDataToWindow();
    if (!m_base)
        return bound;
    // The licence codes are shown without the federation's prefix.
    if (const sqlRecord* run = m_base->GetRecord("Epreuve_Alpine_Manche"))
        SetText("code_traceur", setupPages::CodeWithoutPrefix(run->GetStringByName("Matricule_traceur")));
    const sqlTable* forerunners = m_base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
    for (int row = 0; forerunners && row < 5 && row < forerunners->GetNbRows(); ++row)
        for (int field = 0; field < 4; ++field)
        {
            wxString value = forerunners->GetCellByName(kForerunnerColumns[field], row);
            if (field == 0)
                value = setupPages::CodeWithoutPrefix(value);
            SetText(kForerunnerFields[field] + wxString(kLetters[row]), value);
        }
    return bound;
}

// Mirrors TransferDataToWindow for the same fields, with the prefix put back on the codes before
// they are stored.
bool panelMancheAlpine::TransferDataFromWindow()
{
    const bool bound = advPanel::TransferDataFromWindow();
    if (!m_base)
        return bound;
    if (sqlRecord* run = m_base->GetRecord("Epreuve_Alpine_Manche"))
        setupPages::SetCode(*run, "Matricule_traceur", GetText("code_traceur"));
    sqlTable* forerunners = m_base->GetTable("Epreuve_Alpine_Manche_Ouvreur");
    for (int row = 0; forerunners && row < 5 && row < forerunners->GetNbRows(); ++row)
        for (int field = 0; field < 4; ++field)
        {
            wxString value = GetText(kForerunnerFields[field] + wxString(kLetters[row]));
            if (field == 0)
                value = setupPages::CodeWithPrefix(value);
            // An emptied field is stored as null and not as an empty string.
            if (value.empty())
                forerunners->SetCellNullByName(kForerunnerColumns[field], row);
            else
                forerunners->SetCellByName(kForerunnerColumns[field], row, value);
        }
    return bound;
}

bool panelMancheAlpine::Save()
{
    if (!m_base)
        return false;
    TransferDataFromWindow();
    int run = m_run;
    // The run comes from the layout's "manche" global, with m_run as the fallback when there is no
    // layout or console.
    if (advTemplateConsole* layout = GetTemplate(false))
        if (luaAppConsole* console = layout->GetLuaConsole(false))
            run = console->GetGlobalInt("manche", m_run);
    // A page without the spin control passes on the run count already in its base.
    int runs = m_base->GetNombreDeManche();
    if (auto* spin = GetTemplateObject<wxSpinCtrl>("spin_nb_manche"))
        runs = spin->GetValue();
    return myHeaderRules::SaveRun(*m_base, m_event, run, runs);
}

// Needs a named search field inside a dialogEntete that has a completion frame. Otherwise the
// failed assertion is reported and the field is left unattached.
bool panelMancheAlpine::AttachAutoComplete(const wxString& name, const wxString& column)
{
    auto* field = GetTemplateObject<advSearchCtrl>(name);
    auto* editor = dynamic_cast<dialogEntete*>(advDialog::FindDialog(this));
    if (!advTools::Assert(field != nullptr && editor != nullptr && editor->GetAutoCompleteFrame() != nullptr))
        return false;
    if (column == "Nom")
        field->SetHint(wxString::FromUTF8("Chercher Nom, Prénom"));
    field->SetAutoComplete(editor->GetAutoCompleteFrame(), column);
    field->Bind(advEVT_AUTOCOMPLETE_SELECTED, &panelMancheAlpine::OnSelectCoureur, this);
    return true;
}

void panelMancheAlpine::OnSelectCoureur(wxCommandEvent& event)
{
    // The lambda turns the field a choice was made in into the ending shared by that person's
    // fields: "nom_ouvreurc" and "code_ouvreurc" both give "_ouvreurc". An unknown field gives an
    // empty ending.
    setupPages::FillChosenLicence(this, event.GetInt(), m_base->GetCodeEntite(), [](const wxString& owner) {
        if (owner == "code_traceur" || owner == "nom_traceur")
            return wxString("_traceur");
        if (owner.StartsWith("code_ouvreur") || owner.StartsWith("nom_ouvreur"))
            return "_ouvreur" + owner.Right(1);
        return wxString();
    });
}

// Passes a new count on to the dialog. The comparison drops repeated events for a count the dialog
// already has, so its pages are not adjusted again.
void panelMancheAlpine::OnNbMancheChanged(wxCommandEvent& event)
{
    auto* editor = dynamic_cast<dialogEntete*>(advDialog::FindDialog(this));
    auto* spin = GetTemplateObject<wxSpinCtrl>("spin_nb_manche");
    // Run 1's page is never among the pages this adds or deletes.
    if (editor && spin && spin->GetValue() != editor->GetNbManche())
        editor->SetNbManche(spin->GetValue());
    (void)event;
}

// Goes through the enclosing dialog's Save and does nothing without one.
void panelMancheAlpine::OnSave(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->Save();
}

void panelMancheAlpine::OnCancel(wxCommandEvent&)
{
    if (advDialog* editor = advDialog::FindDialog(this))
        editor->EndModal(wxID_CANCEL);
}
