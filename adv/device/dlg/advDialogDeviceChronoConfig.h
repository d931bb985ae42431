// The inputs and outputs of a timing device ("Configuration Chronomètre :
// Entrée - Sortie"): its redirection and duplication lists, each in a panel
// of its own, and whether the timing window keeps the bib the device sends.
// The panels edit copies: "Enregistrer" puts both lists and the bib flag
// into the device element and saves the settings file (the dialog stays
// open); "Fermer" and Escape leave the settings document as it was.
//
// The layout is the panel "chrono_config" of "./res/res_chrono.xml" (static
// boxes "sb_redirection" and "sb_duplication", check box "check_bib", tool
// bar "tb"); what the template lacks is left out.
#pragma once

#include "advDialog.h"

class advPanelDeviceRedirection;
class wxCheckBox;
class wxXmlNode;

class advDialogDeviceChronoConfig : public advDialog
{
public:
    // The device element belongs to the application's settings document.
    advDialogDeviceChronoConfig(const advContext& context, wxXmlNode* device);

    // "Enregistrer": writes the lists and "bib" ("1" checked, else "0") where
    // they differ, then saves the settings file and says how it went. False
    // when the file could not be written (the document holds the edits).
    bool SaveConfiguration();

    advPanelDeviceRedirection* GetRedirectionPanel() const { return m_redirection; }
    advPanelDeviceRedirection* GetDuplicationPanel() const { return m_duplication; }
    wxCheckBox* GetBibBox() const { return m_bib; }

private:
    // The panel in the box's matrix; null without box or matrix.
    advPanelDeviceRedirection* AddPanel(const wxString& box, const wxString& element);

    wxXmlNode* m_device = nullptr;
    advPanelDeviceRedirection* m_redirection = nullptr;
    advPanelDeviceRedirection* m_duplication = nullptr;
    wxCheckBox* m_bib = nullptr;
};
