/*
 * Edits the timing settings of one device: two redirection panels and a check box are filled from
 * its XML node, and SaveConfiguration gathers them for advDeviceTiming::Save. The panels hold the
 * edited lists, so nothing is handed over for saving until the save tool is used. The dialog keeps
 * a plain pointer to the node, which must stay valid while the dialog is open.
 */
#include "advDialogDeviceChronoConfig.h"

#include <wx/checkbox.h>
#include <wx/xml/xml.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControlsEntry.h"
#include "advDeviceDialogs.h"
#include "advPanelDeviceRedirection.h"
#include "advTemplate.h"
#include "advTemplateMatrix.h"
#include "advXmlDocument.h"

namespace
{
advContext ChronoRecord(const advContext& context)
{
    advContext copy(context);
    copy.SetLabel(wxString::FromUTF8("Configuration Chronomètre : Entrée - Sortie"))
        .SetStyle(wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
        .SetSizeWH(800, 600);
    return copy;
}
} // namespace

advDialogDeviceChronoConfig::advDialogDeviceChronoConfig(const advContext& context, wxXmlNode* device)
    : advDialog(ChronoRecord(context)), m_device(device)
{
    SetIcon(advIcon("32x32_chrono_v5.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "chrono_config");
    // Both panels read m_device, which the initialiser list has set, and their boxes exist only
    // once the template is loaded.
    m_redirection = AddPanel("sb_redirection", "redirection");
    m_duplication = AddPanel("sb_duplication", "duplication");
    m_bib = GetTemplateObject<wxCheckBox>("check_bib");
    // Only the exact text "1" ticks the box; a missing attribute or another value leaves it clear.
    if (m_bib)
        m_bib->SetValue(advXmlDocument::GetAttribute(device, "bib") == "1");
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->SetToolBitmapSize(wxSize(32, 32));
        bar->AddToolBitmap(wxID_SAVE, "Enregistrer", advBitmap("32x32_save.png", wxBITMAP_TYPE_PNG), "Enregistrer");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(wxID_CANCEL, "Fermer", advBitmap("32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer");
        bar->Realize();
    }
    // Saving leaves the dialog open, so the user can go on editing and save again.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SaveConfiguration(); }, wxID_SAVE);
    Bind(wxEVT_MENU, &advDialog::OnCancel, this, wxID_CANCEL);
    FitInside();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

// Puts a panel into the named box of the template and returns it, or null when the box or its
// matrix cannot be had. The box is the panel's parent and so destroys it.
advPanelDeviceRedirection* advDialogDeviceChronoConfig::AddPanel(const wxString& box, const wxString& element)
{
    auto* frame = GetTemplateObject<advStaticBox>(box);
    auto* tpl = dynamic_cast<advTemplate*>(GetTemplate(false));
    advTemplateMatrix* matrix = frame && tpl ? frame->GetTemplateMatrix(false, tpl) : nullptr;
    if (!matrix)
        return nullptr;
    // The matrix is given one row and one column so that cell "a1" exists before the panel is
    // placed there.
    matrix->AddRows(0, 1, 1);
    matrix->AddColumns(0, 1, 1);
    auto* panel = new advPanelDeviceRedirection(advContext().SetParent(frame), m_device, element);
    matrix->AddCellText(panel, "a1");
    return panel;
}

bool advDialogDeviceChronoConfig::SaveConfiguration()
{
    if (!m_device)
        return false;
    // A panel that could not be created is passed as a null list, and a missing check box counts
    // as not ticked.
    return advDeviceTiming::Save(advDeviceDialogs::Settings(), m_device,
                                 m_redirection ? &m_redirection->GetList() : nullptr,
                                 m_duplication ? &m_duplication->GetList() : nullptr, m_bib && m_bib->GetValue());
}
