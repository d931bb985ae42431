/*
 * Copies a pane's settings into controls when built and writes them back only in OnValidate, so
 * OnClose needs no undo. The pane is the context's parent; if that parent has another type, the
 * controls keep the layout's state and OnValidate just ends the dialog. Controls are looked up
 * once by name, and one that the layout lacks stays null and has its setting skipped in both
 * directions. Both closing handlers call EndModal, so the dialog has to be run with ShowModal.
 */
#include "chronoDialogConfigPassage.h"

#include <memory>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sound.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advPrompt.h"
#include "advValidator.h"
#include "chronoPanelPassage.h"
#include "chronoPassageRules.h"

namespace R = chronoPassageRules;

namespace
{
advContext DialogRecord(const advContext& context)
{
    // The caller's context is const and is still read for its parent later, so style and size go
    // into a copy.
    advContext copy(context);
    copy.SetStyle(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER).SetSize(wxSize(500, 500));
    return copy;
}
} // namespace

chronoDialogConfigPassage::chronoDialogConfigPassage(const advContext& context) : advDialog(DialogRecord(context))
{
    SetIcon(advIcon("32x32_configuration.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "chrono_config_passage");
    m_bibMode = GetTemplateObject<wxComboBox>("combo_bib");
    m_order = GetTemplateObject<wxCheckBox>("check_order");
    m_sound = GetTemplateObject<wxWindow>("btn_sound");
    // The sound control is a composite; its inner text field is reachable only through
    // advTextHolder. The cast gives null for a missing or different control, and the field is then
    // left out.
    if (auto* holder = dynamic_cast<advTextHolder*>(m_sound))
        m_soundText = holder->GetHeldText();
    m_duplication = GetTemplateObject<wxSpinCtrl>("spin_duplication");
    m_bibCount = GetTemplateObject<wxSpinCtrl>("spin_bib_count_max");

    if (m_bibMode)
    {
        m_bibMode->Clear();
        // The order matters: an item's index is the pane's mode number, so "Automatique" is mode
        // 1.
        for (const char* item : {"Manuelle", "Automatique", "Multi-Dossards"})
            m_bibMode->Append(item);
    }
    m_pane = dynamic_cast<chronoPanelPassage*>(context.GetParent());
    if (m_pane)
    {
        SetTitle(R::SettingsTitle(m_pane->GetPassage()));
        const int mode = m_pane->GetBibMode();
        // A mode outside 0 to 2 shows no selection. With mode 3, for example, the selection is
        // wxNOT_FOUND (-1), which fails the test in OnValidate, so the pane keeps 3 unless the
        // user picks an item.
        if (m_bibMode)
            m_bibMode->SetSelection(mode >= 0 && mode <= 2 ? mode : wxNOT_FOUND);
        if (m_order)
            m_order->SetValue(m_pane->IsOrderDesc());
        if (m_soundText)
            m_soundText->ChangeValue(m_pane->GetSound());
        if (m_duplication)
        {
            // The range comes before the value, because a spin control holds its value within the
            // range it has at that moment.
            m_duplication->SetRange(0, R::Settings::kDuplicationMax);
            m_duplication->SetValue(m_pane->GetDuplication());
        }
        if (m_bibCount)
        {
            m_bibCount->SetRange(1, R::Settings::kBibCountMax);
            m_bibCount->SetValue(m_pane->GetBibCountMax());
        }
    }
    if (auto* bar = GetTemplateObject<advToolBar>("tb"))
    {
        bar->SetToolBitmapSize(wxSize(32, 32));
        bar->AddToolBitmap(ID_VALIDATE, "Valider", advBitmap("32x32_save.png", wxBITMAP_TYPE_PNG), "Valider");
        bar->AddStretchableSpace();
        bar->AddToolBitmap(ID_CLOSE, "Fermer", advBitmap("32x32_close.png", wxBITMAP_TYPE_PNG), "Fermer");
        bar->Realize();
    }
    if (m_sound)
        m_sound->Bind(wxEVT_BUTTON, &chronoDialogConfigPassage::OnSound, this);
    // Tool bar clicks arrive as wxEVT_MENU with the tool's id, hence these bindings on the dialog
    // itself.
    Bind(wxEVT_MENU, &chronoDialogConfigPassage::OnValidate, this, ID_VALIDATE);
    Bind(wxEVT_MENU, &chronoDialogConfigPassage::OnClose, this, ID_CLOSE);
    Fit();
}

void chronoDialogConfigPassage::OnSound(wxCommandEvent&)
{
    wxString path;
    // The file choice runs first, so without a pane it still opens but its result is dropped.
    if (!advPrompt::Get().FileChoice(this, "Fichier WAVE", "Fichier WAVE (*.wav)|*.wav", path) || !m_pane)
        return;
    auto sound = std::make_unique<wxSound>();
    if (sound->Create(path, false) && sound->IsOk())
    {
        sound->Play(wxSOUND_ASYNC);
        // Only the field changes here; the pane receives the path in OnValidate.
        if (m_soundText)
            m_soundText->ChangeValue(path);
        return;
    }
    advPrompt::Box("Lecture fichier " + path + " impossible !", "Erreur Fichier", wxOK | wxICON_ERROR);
}

void chronoDialogConfigPassage::OnValidate(wxCommandEvent&)
{
    if (m_pane)
    {
        if (const int mode = m_bibMode ? m_bibMode->GetSelection() : wxNOT_FOUND; mode >= 0 && mode <= 2)
            m_pane->SetBibMode(mode);
        if (m_order)
            m_pane->ChangeOrderDesc(m_order->GetValue());
        if (m_soundText)
            m_pane->SetSound(m_soundText->GetValue());
        if (m_duplication)
            m_pane->SetDuplication(m_duplication->GetValue());
        if (m_bibCount)
            m_pane->SetBibCountMax(m_bibCount->GetValue());
    }
    EndModal(ID_VALIDATE);
}

void chronoDialogConfigPassage::OnClose(wxCommandEvent&)
{
    EndModal(ID_CLOSE);
}
