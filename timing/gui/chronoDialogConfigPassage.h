// The settings dialog of a timing point: how the pane gives bibs to impulses
// ("Manuelle", "Automatique", "Multi-Dossards"), newest row first, the sound
// played at each impulse, the copies made of each impulse and how many
// passages a bib may have. "Valider" puts the values into the pane (5100),
// "Fermer" leaves everything as it was (5101); the pane's caller writes the
// record to the INI file. The layout is the panel "chrono_config_passage" of
// "./res/res_chrono.xml". Main thread only.
#pragma once

#include "advDialog.h"

class advToolBar;
class chronoPanelPassage;
class wxCheckBox;
class wxComboBox;
class wxSpinCtrl;
class wxTextCtrl;

class chronoDialogConfigPassage : public advDialog
{
public:
    static constexpr int ID_VALIDATE = 5100;
    static constexpr int ID_CLOSE = 5101;

    // The context's parent is the pane whose settings are shown.
    explicit chronoDialogConfigPassage(const advContext& context);

    // A WAV file chosen (the file dialog through advPrompt): loaded and played
    // once, shown in the field; a file that does not load is reported.
    void OnSound(wxCommandEvent& event);
    void OnValidate(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    wxComboBox* GetBibModeControl() const { return m_bibMode; }
    wxCheckBox* GetOrderControl() const { return m_order; }
    wxTextCtrl* GetSoundText() const { return m_soundText; }
    wxWindow* GetSoundControl() const { return m_sound; }
    wxSpinCtrl* GetDuplicationControl() const { return m_duplication; }
    wxSpinCtrl* GetBibCountControl() const { return m_bibCount; }

private:
    chronoPanelPassage* m_pane = nullptr;
    wxComboBox* m_bibMode = nullptr;
    wxCheckBox* m_order = nullptr;
    wxWindow* m_sound = nullptr;
    wxTextCtrl* m_soundText = nullptr;
    wxSpinCtrl* m_duplication = nullptr;
    wxSpinCtrl* m_bibCount = nullptr;
};
