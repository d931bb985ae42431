/*
 * Lets the user enter a range of bibs or the settings of a draw in two modal dialogs. Each
 * constructor loads its panel, fills the fields, binds wxID_OK to its own OnValidate and leaves
 * the common end of the setup to FinishDialog. OnValidate parses the texts and changes the members
 * only on success, so the getters give the starting values until then.
 */
#include "dialogDossard.h"

#include <wx/accel.h>
#include <wx/combobox.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advString.h"
#include "advTemplate.h"
#include "advTemplateConsole.h"
#include "myConcurrentRules.h"

namespace
{
// Works on a copy, so the caller's context keeps its own label, style and size.
advContext DossardRecord(const advContext& context, const wxString& label)
{
    advContext copy(context);
    copy.SetLabel(label).SetStyle(wxDEFAULT_DIALOG_STYLE).SetSizeWH(360, -1);
    return copy;
}

// A missing panel or control reads as an empty text, which goes to the parser like any other
// input.
wxString TemplateText(advDialog& dialog, const char* name)
{
    advTemplateConsole* layout = dialog.GetTemplate(false);
    wxObject* control = layout ? layout->GetObjectByName(name) : nullptr;
    return control ? advTemplate::GetValueOfObject(control) : wxString();
}

void SetTemplateText(advDialog& dialog, const char* name, const wxString& text)
{
    advTemplateConsole* layout = dialog.GetTemplate(false);
    if (wxObject* control = layout ? layout->GetObjectByName(name) : nullptr)
        advTemplate::SetValueOfObject(control, text);
}

// "Valider" and "Annuler" on the panel's tool bar, Enter and Escape.
void FinishDialog(advDialog& dialog)
{
    if (auto* toolBar = dialog.GetTemplateObject<advToolBar>("tb"))
    {
        advDialog::AddValidateCancelTools(toolBar);
    }
    // Cancelling is common to both dialogs and bound here; each constructor binds wxID_OK itself,
    // as validation differs.
    dialog.Bind(wxEVT_MENU, &advDialog::OnCancel, &dialog, wxID_CANCEL);
    dialog.SetValidateCancelKeys();
    // Fit comes after the fields are filled and before centring, which needs the final size.
    dialog.Fit();
    dialog.Centre(wxBOTH);
}

// The position in this array is the mode the draw returns, so the order must not change.
const wxString kModes[] = {L"Aléatoire", L"Par Ordre de Points", L"Par Ordre de la Liste"};
} // namespace

dialogDossardPlage::dialogDossardPlage(const advContext& context, int start, int end)
    : advDialog(DossardRecord(context, L"Suppression des Dossards")), m_start(start), m_end(end)
{
    LoadTemplate("./res/res.xml", "root/panel", "name", "concurrent_dossard_plage");
    SetTemplateText(*this, "dossard_debut", advString::FromInt(start));
    SetTemplateText(*this, "dossard_fin", advString::FromInt(end));
    Bind(wxEVT_MENU, &dialogDossardPlage::OnValidate, this, wxID_OK);
    FinishDialog(*this);
}

void dialogDossardPlage::OnValidate(wxCommandEvent&)
{
    int first = 0;
    int last = 0;
    wxString message;
    if (!myConcurrentRules::ParseDossardRange(TemplateText(*this, "dossard_debut"), TemplateText(*this, "dossard_fin"),
                                              first, last, message))
    {
        advPrompt::Box(message, "Information Dossard", wxOK | wxICON_ERROR);
        return;
    }
    // Reached only with two valid bibs, so a refused entry leaves the previous range intact.
    m_start = first;
    m_end = last;
    EndModal(wxID_OK);
}

dialogDossardTirage::dialogDossardTirage(const advContext& context, int first)
    : advDialog(DossardRecord(context, L"Tirage des Dossards")), m_first(first)
{
    LoadTemplate("./res/res.xml", "root/panel", "name", "concurrent_dossard_tirage");
    if (auto* mode = GetTemplateObject<wxComboBox>("mode_tirage"))
    {
        mode->Clear();
        for (const wxString& label : kModes)
            mode->Append(label);
        mode->SetSelection(0);
    }
    SetTemplateText(*this, "dossard_debut", advString::FromInt(first));
    Bind(wxEVT_MENU, &dialogDossardTirage::OnValidate, this, wxID_OK);
    FinishDialog(*this);
}

void dialogDossardTirage::OnValidate(wxCommandEvent&)
{
    int first = 0;
    if (!myConcurrentRules::ParseDossard(TemplateText(*this, "dossard_debut"), first))
    {
        advPrompt::Box(L"Le dossard doit être un nombre entier !", "Information Dossard", wxOK | wxICON_ERROR);
        return;
    }
    auto* mode = GetTemplateObject<wxComboBox>("mode_tirage");
    // With no selection wxWidgets returns -1, which becomes mode 0, as does a missing control.
    m_mode = mode && mode->GetSelection() > 0 ? mode->GetSelection() : 0;
    m_first = first;
    EndModal(wxID_OK);
}
