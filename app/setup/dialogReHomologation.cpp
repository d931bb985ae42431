/*
 * Asks for a committee's code and stamps the event when it is right. The constructor derives the
 * banner and the expected key from the event's committee and the identification letter of its
 * activity; validation checks the typed text against that key, counts the failures, and writes the
 * stamp through the base.
 */
#include "dialogReHomologation.h"

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advTools.h"
#include "myBase.h"
#include "myHeaderRules.h"
#include "setupPages.h"
#include "sqlRecord.h"

namespace
{
// Prepared in a function because the base class needs the finished context before the constructor
// body runs.
advContext ReHomologationRecord(const advContext& context)
{
    advContext own(context);
    own.SetLabel(wxString::FromUTF8("Ré-Homologation"));
    own.SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    own.SetSize(wxSize(300, 500));
    return own;
}
} // namespace

dialogReHomologation::dialogReHomologation(const advContext& context, myBase* base)
    : advDialog(ReHomologationRecord(context)), m_base(base)
{
    const sqlRecord* event = m_base ? m_base->GetRecord("Evenement") : nullptr;
    const wxString committee = event ? event->GetStringByName("Code_comite") : wxString();
    const wxString activity = event ? event->GetStringByName("Code_activite") : wxString();
    m_banner = myHeaderRules::ReHomologationBanner(committee);
    m_key =
        myHeaderRules::ReHomologationKey(committee, m_base ? m_base->GetLettreIdentification(activity) : wxString());

    LoadTemplate("./res/res.xml", "root/panel", "name", "re_homologation");
    if (wxObject* banner = GetTemplateObject<wxObject>("banner"))
        setupPages::SetLabelText(banner, m_banner);
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->AddToolBitmap(wxID_OK, "Valider", advBitmap("32x32_ok.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Quitter", advBitmap("vpe32x32_close.png", wxBITMAP_TYPE_PNG), "Quitter");
        bar->Realize();
    }
    Fit();
    Centre(wxBOTH);
    Bind(wxEVT_MENU, &dialogReHomologation::OnValider, this, wxID_OK);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    // F2 sends the same wxID_OK command as the "Valider" tool, so both end in OnValider.
    wxAcceleratorEntry key;
    key.Set(wxACCEL_NORMAL, WXK_F2, wxID_OK);
    SetAcceleratorTable(wxAcceleratorTable(1, &key));
}

// EndModal is valid only while the modal loop runs; otherwise just the return code is recorded.
void dialogReHomologation::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

void dialogReHomologation::OnValider(wxCommandEvent&)
{
    // A dialog that is not modal can still receive the command after the last try, so the limit is
    // tested again before reading the code. The count is never reset.
    if (m_failures >= myHeaderRules::kReHomologationTries)
        return;
    const wxString typed = setupPages::TextOf(GetTemplate(false), "pwd");
    if (!myHeaderRules::IsReHomologationCode(typed, m_key, myHeaderRules::GetReHomologationRule()))
    {
        ++m_failures;
        advPrompt::Box("Mot de passe invalide !", "Erreur", wxOK | wxICON_ERROR);
        // The message comes first, so the user also sees it for the last wrong code before the
        // dialog ends.
        if (m_failures >= myHeaderRules::kReHomologationTries)
            Finish(wxID_CANCEL);
        return;
    }
    // Without a base a right code writes nothing and leaves the dialog open.
    if (!m_base)
        return;
    const wxString stamp = myHeaderRules::ReHomologationStamp(m_key, advTools::GetDriveIdText());
    // A failed write is reported by the engine; the dialog stays open.
    if (myHeaderRules::SaveReHomologationStamp(*m_base, m_base->GetCodeEvenement(), stamp))
        Finish(wxID_OK);
}
